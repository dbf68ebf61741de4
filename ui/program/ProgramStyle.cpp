#include "ui/program/ProgramStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionHeaderV2>
#include <optional>

#include "ui/program/LazyIcon.h"

namespace lomtrak::ui {

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element == CE_ToolBar) {
        drawToolBarInTiles(option, painter, widget);
        return;
    }
    if (element == CE_HeaderSection && drawHeaderSectionInPieces(option, painter, widget)) return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Clipping keeps every fill inside a tile, so none reaches 96 spans; the style paints the whole
// bevel into each tile and the clip keeps that tile's pixels, so the result is the same.
void ProgramStyle::drawToolBarInTiles(const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    const QRect& rect = option->rect;
    for (int top = rect.top(); top <= rect.bottom(); top += kPiece) {
        for (int left = rect.left(); left <= rect.right(); left += kPiece) {
            painter->save();
            painter->setClipRect(QRect(left, top, kPiece, kPiece), Qt::IntersectClip);
            QProxyStyle::drawControl(CE_ToolBar, option, painter, widget);
            painter->restore();
        }
    }
}

// Fusion paints a heading into a pixmap of its own, where a clip cannot reach, so a wide one is
// painted as pieces side by side. Along its width Fusion's heading is the same everywhere but
// for the separator at its right end, which it leaves out at the last section: every piece but
// the last is painted as such a section, and the last one as the heading was asked for.
bool ProgramStyle::drawHeaderSectionInPieces(const QStyleOption* option, QPainter* painter,
                                             const QWidget* widget) const {
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (header == nullptr || header->orientation != Qt::Horizontal ||
        header->rect.width() <= kPiece ||
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    QStyleOptionHeaderV2 piece;
    if (const auto* headerV2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option))
        piece = *headerV2;
    else
        static_cast<QStyleOptionHeader&>(piece) = *header;
    // Pieces of even width: the last one must be wide enough for the separator.
    const QRect& rect = header->rect;
    const int pieces = (rect.width() + kPiece - 1) / kPiece;
    for (int i = 0, left = rect.left(); i < pieces; ++i) {
        const int right = rect.left() + rect.width() * (i + 1) / pieces;
        piece.rect = QRect(left, rect.top(), right - left, rect.height());
        piece.position = i + 1 == pieces ? header->position : QStyleOptionHeader::End;
        QProxyStyle::drawControl(CE_HeaderSection, &piece, painter, widget);
        left = right;
    }
    return true;
}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // A plain option tells only the direction here; the arrows' files follow it.
    if ((icon != SP_ToolBarHorizontalExtensionButton &&
         icon != SP_ToolBarVerticalExtensionButton) ||
        (option != nullptr && option->type != QStyleOption::SO_Default)) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    std::optional<QStyleOption> kept;
    if (option != nullptr) {
        kept = *option;
        kept->styleObject = nullptr;  // the widget may be gone by the time it is drawn
    }
    return LazyIcon([style = QPointer<const ProgramStyle>(this), icon, kept,
                     widget = QPointer<const QWidget>(widget)] {
        return style ? style->QProxyStyle::standardIcon(icon, kept ? &*kept : nullptr, widget)
                     : QIcon();
    });
}

void UseProgramStyle() { QApplication::setStyle(new ProgramStyle); }

}  // namespace lomtrak::ui
