/*
 * Wraps the browser module's view in a plain widget: Create loads the module and has it build the
 * view, calls go down through view_, and the view's events come back as signals.
 */
#include "ui/preview/BrowserView.h"

#include <unistd.h>

#include <QVBoxLayout>

#include "ui/modules/BrowserEngine.h"
#include "ui/modules/ProgramModule.h"

namespace lomtrak::ui {

BrowserView* BrowserView::Create(const QString& moduleFile, QWidget* parent, QString* error) {
    AllowWebEngineAsRoot();
    auto* engine = LoadModule<BrowserEngine>(moduleFile, QStringLiteral("browser module"), error);
    if (!engine) return nullptr;
    auto* browser = new BrowserView(parent);
    WebViewEvents events;
    events.loadStarted = [browser] { emit browser->loadStarted(); };
    events.loadFinished = [browser](bool ok) { emit browser->loadFinished(ok); };
    events.urlChanged = [browser](const QUrl& url) { emit browser->urlChanged(url); };
    // Until this assignment view_ is null, and setUrl, url and title use it unchecked. Signals
    // emitted during CreateView reach no one, as callers connect after Create returns.
    browser->view_ = engine->CreateView(browser, std::move(events));
    browser->layout()->addWidget(browser->view_->Widget());
    return browser;
}

BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void BrowserView::setUrl(const QUrl& url) { view_->Load(url); }

QUrl BrowserView::url() const { return view_->Url(); }

QString BrowserView::title() const { return view_->Title(); }

void AllowWebEngineAsRoot() {
    if (geteuid() != 0) return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox")) return;
    if (!flags.isEmpty()) flags += ' ';
    // Flags already set are kept: "--x" becomes "--x --no-sandbox", and a second call changes
    // nothing.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
}

}  // namespace lomtrak::ui
