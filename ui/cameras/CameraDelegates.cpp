/*
 * Paints the camera pictures in two forms: a table cell with a reduced thumbnail, and a wall tile
 * with frame, picture, hour strip and name. Both take what they show from the model's roles and
 * keep nothing but a size of their own. In a tile, sizeHint and paint build on the same spacing
 * constants, so a change to the layout has to be made in both.
 */
#include "ui/cameras/CameraDelegates.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraStripDelegate.h"

namespace lomtrak::ui {

namespace {
constexpr int kFrame = 3;
constexpr int kPadding = 4;
constexpr int kStripHeight = 6;
}  // namespace

void ThumbnailDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    // The base call fills in the picture's own size, which the bound below starts from. With a
    // largest size of 80x60, a 320x240 picture becomes 80x60 and a 40x30 one stays as it is, since
    // boundedTo undoes the enlargement.
    QStyledItemDelegate::initStyleOption(option, index);
    // A pixmap comes at its own size; the icon it was made into paints at any.
    option->decorationSize = option->decorationSize.boundedTo(
        option->decorationSize.scaled(largest_, Qt::KeepAspectRatio));
}

QColor CameraTileDelegate::FrameColour(int state) {
    using State = CameraLines::State;
    const auto shown = static_cast<State>(state);
    // Problems are taken out first, by the same test that tints the path cells in
    // CameraLines::pathTint.
    if (CameraLines::IsProblem(shown)) return {200, 40, 40};
    switch (shown) {
        case State::Answers:
            return {40, 150, 60};
        case State::Waiting:
            return {220, 160, 20};
        case State::Skipped:
        case State::Unreachable:
        case State::Frozen:
        case State::Stale:
        case State::Placeholder:
            break;
    }
    return {150, 150, 150};
}

QSize CameraTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int text = option.fontMetrics.height();
    // A 160x120 thumbnail with text 16 high gives 174x164: 7 for frame and padding on both sides,
    // and 4 + 16 + 4 + 6 more in height for the name and the strip.
    return {thumbnail_.width() + 2 * (kFrame + kPadding),
            thumbnail_.height() + text + 2 * (kFrame + kPadding) + 2 * kPadding + kStripHeight};
}

void CameraTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect tile = option.rect.adjusted(1, 1, -1, -1);
    painter->fillRect(tile, selected ? palette.highlight() : palette.base());
    const QColor frame = FrameColour(index.data(CameraLines::kStateRole).toInt());
    painter->setPen(QPen(frame, kFrame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The pen is centred on the outline and drawRect reaches one pixel further right and down, so
    // the rectangle moves in by 1 at the left and top but by 2 at the right and bottom. The frame
    // then stays inside the tile.
    painter->drawRect(tile.adjusted(kFrame / 2, kFrame / 2, -(kFrame + 1) / 2, -(kFrame + 1) / 2));

    // The tile is already 1 in from the cell, hence the -1: the box starts 7 from the cell's edge,
    // as sizeHint counts.
    const QRect box(tile.left() + kFrame + kPadding - 1, tile.top() + kFrame + kPadding - 1,
                    thumbnail_.width(), thumbnail_.height());
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!picture.isNull()) {
        const QSize size =
            picture.size().boundedTo(picture.size().scaled(box.size(), Qt::KeepAspectRatio));
        QRect target(QPoint(), size);
        target.moveCenter(box.center());
        painter->drawPixmap(target, picture);
    } else {
        painter->fillRect(box, palette.alternateBase());
    }
    // The camera history's last 24 hours under the name.
    const QRect strip(box.left(), tile.bottom() - kFrame - kPadding - kStripHeight + 1, box.width(),
                      kStripHeight);
    PaintHourStrip(*painter, strip,
                   StripOfCodes(index.data(CameraLines::kStripRole).toByteArray()));
    const QRect text(box.left(), box.bottom() + kPadding, box.width(),
                     strip.top() - kPadding - box.bottom() - kPadding);
    const QString name = index.siblingAtColumn(CameraLines::kNameColumn).data().toString();
    painter->setPen(selected ? palette.color(QPalette::HighlightedText)
                             : palette.color(QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(name, Qt::ElideRight, text.width()));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = tile;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
    painter->restore();
}

}  // namespace lomtrak::ui
