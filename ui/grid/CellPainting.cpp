/*
 * Draws one grid cell in three layers: the style's item panel from a copy of the option with text
 * and focus removed, then the text on a single elided line, then the focus frame. The panel goes
 * first because its background would cover the rest, while the text and focus steps read the
 * untouched original option.
 */
#include "ui/grid/CellPainting.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>

namespace lomtrak::ui {

namespace {

// Disabled wins over active, so a disabled cell in the active window still gets the disabled
// colours.
QPalette::ColorGroup ColorGroupOf(QStyle::State state) {
    if (!(state & QStyle::State_Enabled)) return QPalette::Disabled;
    return state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

// The text on its line, placed as the style places a line of the cell's alignment.
void DrawText(QPainter* painter, const QStyleOptionViewItem& option, const QStyle* style) {
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics& metrics = option.fontMetrics;
    const QString shown = metrics.elidedText(option.text, option.textElideMode, textRect.width());
    // The size spans the whole text width, so the alignment only settles the height: a 16-pixel
    // line centred in a 20-pixel row starts 2 pixels down.
    const QRect line = QStyle::alignedRect(option.direction, option.displayAlignment,
                                           QSize(textRect.width(), metrics.height()), textRect);
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    // The cell's direction orders mixed text, as in the style, whatever the painter's is.
    painter->setLayoutDirection(option.direction);
    painter->setPen(option.palette.color(ColorGroupOf(option.state),
                                         selected ? QPalette::HighlightedText : QPalette::Text));
    // Drawing at a point takes the baseline, hence the ascent added to the line's top.
    painter->drawText(QPointF(line.left(), line.top() + metrics.ascent()), shown);
    painter->restore();
}

// The focus frame over the text, as the style's item draws it.
void DrawFocus(QPainter* painter, const QStyleOptionViewItem& option, const QStyle* style) {
    QStyleOptionFocusRect focus;
    // Assigns only the base part, which keeps the focus option's own type and version.
    focus.QStyleOption::operator=(option);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, option.widget);
    // Some styles draw the frame only after keyboard navigation; this flag makes them draw it
    // after a click too.
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor = option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
}

}  // namespace

void PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem panel = option;
    panel.text.clear();
    panel.features &= ~QStyleOptionViewItem::HasDisplay;
    panel.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, option.widget);
    if (!option.text.isEmpty()) DrawText(painter, option, style);
    if (option.state & QStyle::State_HasFocus) DrawFocus(painter, option, style);
}

}  // namespace lomtrak::ui
