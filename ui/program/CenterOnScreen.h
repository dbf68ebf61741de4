#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace lomtrak::ui {

// Moves a window, frame included, to the middle of the screen its parent is on (the primary
// screen for a window without parent).
inline void CenterOnScreen(QWidget* window) {
    QWidget* parent = window->parentWidget();
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace lomtrak::ui
