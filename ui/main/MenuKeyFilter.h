#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lomtrak::ui {

// Lets the main menu's keys win over the focused control. A line edit, text view or cell
// editor claims keys such as Ctrl+C, Ctrl+V, Ctrl+Z, Shift+Del and Ins through the
// ShortcutOverride event, which would keep the menu's action from running. For every key
// sequence of an action under `menuRoot`, this filter swallows that event unaccepted, so the
// shortcut fires instead and the control never sees the key.
//
// Install it on the controls (or on the application): it acts only on widgets of the window
// that holds `menuRoot`, so other windows such as the find dialog keep their own keys.
class MenuKeyFilter : public QObject {
    Q_OBJECT

public:
    explicit MenuKeyFilter(QWidget* menuRoot, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isMenuKey(const QKeySequence& key) const;

    QPointer<QWidget> menuRoot_;
};

}  // namespace lomtrak::ui
