#include "ui/cameras/CameraStripDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "ui/cameras/CameraLines.h"

namespace lomtrak::ui {

namespace {
constexpr int kBandHeight = 12;
constexpr int kMarkWidth = 5;
}  // namespace

QByteArray StripCodes(const HourStrip& strip) {
    QByteArray codes(kDayHours, kNoCheckCode);
    for (int hour = 0; hour < kDayHours; ++hour) {
        if (strip[hour]) codes[hour] = static_cast<char>(*strip[hour]);
    }
    return codes;
}

HourStrip StripOfCodes(const QByteArray& codes) {
    HourStrip strip;
    for (int hour = 0; hour < kDayHours && hour < codes.size(); ++hour) {
        strip[hour] = StateOfCode(static_cast<unsigned char>(codes[hour]));
    }
    return strip;
}

QColor HourColour(std::optional<CameraHistoryState> worst) {
    if (!worst) return {200, 200, 200};
    switch (*worst) {
        case CameraHistoryState::kAnswers:
            return {46, 160, 67};
        case CameraHistoryState::kSkipped:
            return {120, 144, 176};
        case CameraHistoryState::kStale:
            return {222, 190, 30};
        case CameraHistoryState::kFrozen:
            return {240, 132, 24};
        case CameraHistoryState::kPlaceholder:
            return {186, 82, 200};
        case CameraHistoryState::kUnreachable:
            break;
    }
    return {210, 40, 40};
}

QRect HourMark(const QRect& rect, int hour) {
    const int left = rect.left() + hour * rect.width() / kDayHours;
    const int right = rect.left() + (hour + 1) * rect.width() / kDayHours;
    const int gap = rect.width() >= 2 * kDayHours ? 1 : 0;
    return {left, rect.top(), std::max(right - left - gap, 1), rect.height()};
}

void PaintHourStrip(QPainter& painter, const QRect& rect, const HourStrip& strip) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    for (int hour = 0; hour < kDayHours; ++hour) {
        painter.fillRect(HourMark(rect, hour), HourColour(strip[hour]));
    }
}

void CameraStripDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    // A wide column keeps marks of a glance's width, not bars.
    const QRect inner = option.rect.adjusted(3, 0, -3, 0);
    const int height = std::min(kBandHeight, inner.height() - 4);
    const QRect band(inner.left(), inner.top() + (inner.height() - height) / 2,
                     std::min(inner.width(), kDayHours * kMarkWidth * 2), height);
    painter->save();
    PaintHourStrip(*painter, band, StripOfCodes(index.data(CameraLines::kStripRole).toByteArray()));
    painter->restore();
}

QSize CameraStripDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    return {kDayHours * kMarkWidth + 6, QStyledItemDelegate::sizeHint(option, index).height()};
}

}  // namespace lomtrak::ui
