#pragma once

#include <QSize>
#include <QStyledItemDelegate>

namespace lomtrak::ui {

// The table's Náhled cells: the thumbnail scaled down to fit `largest`, so that lines stay low
// and a screen shows many of them.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    ThumbnailDelegate(QSize largest, QObject* parent)
        : QStyledItemDelegate(parent), largest_(largest) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QSize largest_;
};

// A tile of the wall StenaKamer, painted from a line's picture cell: the thumbnail in a box of
// `thumbnail`, the line's name under it, and a frame coloured by the line's state (answers,
// problem, not checked, waiting). Every tile has the same size, so the wall lays out thousands
// of them without measuring any.
class CameraTileDelegate : public QStyledItemDelegate {
public:
    CameraTileDelegate(QSize thumbnail, QObject* parent)
        : QStyledItemDelegate(parent), thumbnail_(thumbnail) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The frame's colour for a line's state (CameraLines::State as int).
    static QColor FrameColour(int state);

private:
    QSize thumbnail_;
};

}  // namespace lomtrak::ui
