#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <functional>

class QWidget;

namespace lomtrak::ui {

// The contract between the program and its browser module (browser/, built as a Qt plug-in and
// loaded on first use). Only this header is shared: the module does not link lomtrak_ui, and
// nothing here needs the meta-object compiler, so both sides agree on plain virtual calls.

// What a web view reports back, on the GUI thread. Any of them may be left empty.
struct WebViewEvents {
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
    std::function<void(const QUrl& url)> urlChanged;
};

// One web view made by the engine. It lives as long as its widget, which its Qt parent owns.
class WebView {
public:
    virtual QWidget* Widget() = 0;
    // Navigates to `url` exactly as given: the caller has already refused what must not load.
    virtual void Load(const QUrl& url) = 0;
    // The address shown now (after redirects) and the title of the page.
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;

protected:
    ~WebView() = default;
};

// The module's root object implements this.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A new web view inside `parent` that reports through `events`.
    virtual WebView* CreateView(QWidget* parent, WebViewEvents events) = 0;
};

}  // namespace lomtrak::ui

#define LOMTRAK_BROWSER_ENGINE_IID "com.example.lomtrak.BrowserEngine/1"
Q_DECLARE_INTERFACE(lomtrak::ui::BrowserEngine, LOMTRAK_BROWSER_ENGINE_IID)
