#pragma once

#include <QByteArray>
#include <QColor>
#include <QStyledItemDelegate>
#include <optional>

#include "core/camera_history_rules.h"

class QPainter;
class QRect;

namespace lomtrak::ui {

// The 24-hour strip of a line: one mark per hour, the oldest on the left, each coloured by the
// worst state of its hour, grey for an hour without checks. The table paints it in its column
// through CameraStripDelegate; a view of its own (the wall's tiles) calls PaintHourStrip with
// the line's kStripRole data.

// The strip as a model gives it: a byte per hour, the state's code or kNoCheckCode.
inline constexpr char kNoCheckCode = char(0xFF);
QByteArray StripCodes(const HourStrip& strip);
HourStrip StripOfCodes(const QByteArray& codes);

// The colour of an hour's mark.
QColor HourColour(std::optional<CameraHistoryState> worst);
// Paints `strip` across `rect`: 24 marks of equal width (a pixel apart when there is room).
void PaintHourStrip(QPainter& painter, const QRect& rect, const HourStrip& strip);
// Where hour `hour` (0 the oldest) of a strip painted across `rect` lies.
QRect HourMark(const QRect& rect, int hour);

// The table's strip cells: the selection's background, then the strip from the cell's
// CameraLines::kStripRole, a band of the cell's middle.
class CameraStripDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace lomtrak::ui
