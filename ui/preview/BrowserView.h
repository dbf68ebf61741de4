#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

namespace lomtrak::ui {

class WebView;

// The preview's web view as the program sees it: a widget hosting a view made by the browser
// module, with the few operations and signals the preview window uses. The module (and with it
// Qt WebEngine and Chromium) is loaded when the first BrowserView is made, never before.
class BrowserView : public QWidget {
    Q_OBJECT
public:
    // A view inside `parent` from the browser module `moduleFile`, loading the module on first
    // use. Returns nullptr and sets `error` to a message naming the file when the module cannot
    // be loaded or is not a browser module. A module once loaded stays loaded for the run.
    static BrowserView* Create(const QString& moduleFile, QWidget* parent, QString* error);

    void setUrl(const QUrl& url);
    QUrl url() const;
    QString title() const;

signals:
    void loadStarted();
    void loadFinished(bool ok);
    void urlChanged(const QUrl& url);

private:
    explicit BrowserView(QWidget* parent);

    WebView* view_ = nullptr;
};

// Chromium refuses to start as root unless its sandbox is switched off; does so only then.
// Chromium reads the flags when its first view starts.
void AllowWebEngineAsRoot();

}  // namespace lomtrak::ui
