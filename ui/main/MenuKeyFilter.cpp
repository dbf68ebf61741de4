/*
 * Walks the menu actions under the root to see whether a pressed key belongs to a command, and if
 * so ends the ShortcutOverride event before the focused control gets it.
 */
#include "ui/main/MenuKeyFilter.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace lomtrak::ui {

namespace {
bool HasShortcut(const QList<QAction*>& actions, const QKeySequence& key) {
    for (const QAction* action : actions) {
        if (action->isSeparator()) continue;
        // A disabled action does not claim its key, which then stays with the focused control.
        if (action->isEnabled() && action->shortcuts().contains(key)) return true;
        if (const QMenu* menu = action->menu();
            menu != nullptr && HasShortcut(menu->actions(), key)) {
            return true;
        }
    }
    return false;
}
}  // namespace

MenuKeyFilter::MenuKeyFilter(QWidget* menuRoot, QObject* parent)
    : QObject(parent), menuRoot_(menuRoot) {}

bool MenuKeyFilter::isMenuKey(const QKeySequence& key) const {
    return menuRoot_ != nullptr && HasShortcut(menuRoot_->actions(), key);
}

bool MenuKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || menuRoot_ == nullptr) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != menuRoot_->window()) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Shortcuts are stored without the keypad bit, so it is dropped here: Ins from the number pad
    // then matches the entry for Ins.
    const QKeyCombination combination(keyEvent->modifiers() & ~Qt::KeypadModifier,
                                      static_cast<Qt::Key>(keyEvent->key()));
    if (!isMenuKey(QKeySequence(combination))) return false;
    event->ignore();
    return true;
}

}  // namespace lomtrak::ui
