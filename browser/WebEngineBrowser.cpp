// The browser module: Qt WebEngine behind the program's BrowserEngine interface. Kept out of
// the program so that only a preview or a help page loads Chromium's libraries.
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <QObject>
#include <QWebEngineView>

#include "ui/modules/BrowserEngine.h"

namespace lomtrak::browser {

using ui::WebViewEvents;

class WebEngineView final : public QWebEngineView, public ui::WebView {
public:
    WebEngineView(QWidget* parent, WebViewEvents events) : QWebEngineView(parent) {
        if (events.loadStarted)
            connect(this, &QWebEngineView::loadStarted, this, events.loadStarted);
        if (events.loadFinished)
            connect(this, &QWebEngineView::loadFinished, this, events.loadFinished);
        if (events.urlChanged) connect(this, &QWebEngineView::urlChanged, this, events.urlChanged);
    }

    QWidget* Widget() override { return this; }
    void Load(const QUrl& url) override { setUrl(url); }
    QUrl Url() const override { return url(); }
    QString Title() const override { return title(); }
};

class WebEngineBrowser final : public QObject, public ui::BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LOMTRAK_BROWSER_ENGINE_IID)
    Q_INTERFACES(lomtrak::ui::BrowserEngine)

public:
    // The web view shares OpenGL contexts with Chromium's GPU thread. The program does not ask
    // for shared contexts before its application object exists (Qt WebEngine's supported way),
    // because on a real display that creates an OpenGL context, and maps the graphics driver,
    // at every start: about 60 MB and more than a bare window's whole start-up. Set up here,
    // when the module is loaded and before the first view, instead. Qt 6.4 supports this,
    // with warnings that it is deprecated, as long as no OpenGL context exists yet: the
    // program's other windows draw without OpenGL.
    WebEngineBrowser() { QtWebEngineQuick::initialize(); }

    ui::WebView* CreateView(QWidget* parent, WebViewEvents events) override {
        return new WebEngineView(parent, std::move(events));
    }
};

}  // namespace lomtrak::browser

#include "WebEngineBrowser.moc"
