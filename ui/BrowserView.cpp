#include "BrowserView.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QPluginLoader>
#include <QVBoxLayout>

#include "core/install_layout.h"
#include "ui/BrowserEngine.h"

namespace lomtrak::ui {

namespace {

BrowserEngine* LoadEngine(const QString& moduleFile, QString* error) {
    // The loader is not kept: without an unload() the module stays mapped, as it must while
    // Chromium's threads run.
    QPluginLoader loader(moduleFile);
    QObject* root = loader.instance();
    if (auto* engine = qobject_cast<BrowserEngine*>(root)) return engine;
    *error = QStringLiteral("Cannot load file %1\n\n%2")
                 .arg(moduleFile, root ? QStringLiteral("It is not Lomtrak's browser module.")
                                       : loader.errorString());
    return nullptr;
}

}  // namespace

BrowserView* BrowserView::Create(const QString& moduleFile, QWidget* parent, QString* error) {
    AllowWebEngineAsRoot();
    BrowserEngine* engine = LoadEngine(moduleFile, error);
    if (!engine) return nullptr;
    auto* browser = new BrowserView(parent);
    WebViewEvents events;
    events.loadStarted = [browser] { emit browser->loadStarted(); };
    events.loadFinished = [browser](bool ok) { emit browser->loadFinished(ok); };
    events.urlChanged = [browser](const QUrl& url) { emit browser->urlChanged(url); };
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

QString InstalledBrowserModule() {
    const std::string dir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    return QFile::decodeName(BrowserModuleFile(dir).c_str());
}

void AllowWebEngineAsRoot() {
    if (geteuid() != 0) return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox")) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
}

}  // namespace lomtrak::ui
