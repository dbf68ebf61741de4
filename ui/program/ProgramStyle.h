#pragma once

#include <QProxyStyle>

namespace lomtrak::ui {

// The platform's style, with the tool bars' bevel and the grid's headings painted in pieces no
// longer than kPiece pixels. Qt 6.4's raster engine hands any fill of 96 spans or more to the
// global thread pool and waits for it, and a thin line is one span per pixel: each long line of
// those bevels woke the pool's threads, which on a start cost more than the painting itself.
// The pieces paint the same pixels without leaving the GUI thread.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int kPiece = 95;

    // Over the style the application would use (the -style option's, or the desktop's).
    ProgramStyle() = default;
    // Over `base`, which the new style owns.
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // The extension buttons' arrows, which every menu bar and tool bar asks for when it is made
    // and shows only when it overflows, are read when first drawn: reading them at once loads
    // every image format plug-in to ask whether it reads PNG files.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    void drawToolBarInTiles(const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const;
    bool drawHeaderSectionInPieces(const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const;
};

// Makes ProgramStyle the application's style; call once, before the first window.
void UseProgramStyle();

}  // namespace lomtrak::ui
