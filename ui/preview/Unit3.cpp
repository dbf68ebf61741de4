#include "ui/preview/Unit3.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>

#include "core/local_path.h"
#include "core/web_address.h"
#include "ui/modules/ProgramModule.h"
#include "ui/program/CenterOnScreen.h"
#include "ui/program/DialogFont.h"
#include "ui/program/WebUrl.h"

namespace lomtrak::ui {

QUrl PreviewAddress(const QString& path, const QString& workingDir) {
    if (path.isEmpty()) return QUrl(QStringLiteral("about:blank"));
    // "C:\..." stays a (Windows-style) file path.
    if (!SchemeOf(path.toStdString()).empty()) {
        // A script address would run inside whatever page the window shows (a local help page
        // can read local files): a path from a data file must never do that.
        if (path.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive))
            return QUrl(QStringLiteral("about:blank"));
        // The server is the one the camera check asks, whatever characters a password holds.
        const QUrl web = WebUrl(path.toStdString());
        return web.isValid() ? web : QUrl(path, QUrl::TolerantMode);
    }
    return QUrl::fromLocalFile(
        QString::fromStdString(LocalFilePath(path.toStdString(), workingDir.toStdString())));
}

TNahled::TNahled(QWidget* parent)
    : QWidget(parent, Qt::Tool), moduleFile_(InstalledModule("lomtrak_browser")) {
    setObjectName(QStringLiteral("Nahled"));
    setWindowTitle(QString());
    setFont(DialogFont());
    resize(482, 352);

    Panel1 = new QLabel(QStringLiteral("Připojuji se..."), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(pal);
    Panel1->hide();
    LayOut();
}

TNahled::~TNahled() = default;

void TNahled::SetCurrentRowName(std::function<QString()> currentRowName) {
    currentRowName_ = std::move(currentRowName);
}

void TNahled::SetOnCloseQuery(std::function<void()> onCloseQuery) {
    onCloseQuery_ = std::move(onCloseQuery);
}

void TNahled::SetOnBrowserMissing(std::function<void(const QString& message)> onBrowserMissing) {
    onBrowserMissing_ = std::move(onBrowserMissing);
}

BrowserView* TNahled::CppWebBrowser1() {
    if (!browser_ && !browserMissing_) {
        QString error;
        browser_ = BrowserView::Create(moduleFile_, this, &error);
        if (!browser_) {
            browserMissing_ = true;
            // Queued: the command (or show event) that wanted the browser finishes first.
            QMetaObject::invokeMethod(
                this,
                [this, error] {
                    if (onBrowserMissing_) onBrowserMissing_(error);
                },
                Qt::QueuedConnection);
            return nullptr;
        }
        browser_->setObjectName(QStringLiteral("CppWebBrowser1"));
        connect(browser_, &BrowserView::loadStarted, this, &TNahled::CppWebBrowser1DownloadBegin);
        connect(browser_, &BrowserView::loadFinished, this,
                &TNahled::CppWebBrowser1DownloadComplete);
        // The panel was created first but must lie on top of the browser.
        browser_->lower();
        LayOut();
        browser_->show();
    }
    return browser_;
}

void TNahled::ShowWindow() {
    show();
    raise();
    activateWindow();
}

void TNahled::Navigate(const QString& path) {
    NavigateUrl(PreviewAddress(path, QDir::currentPath()));
}

void TNahled::NavigateUrl(const QUrl& url) {
    if (BrowserView* browser = CppWebBrowser1())
        browser->setUrl(url);
    else
        Panel1->hide();  // no download will ever end it
}

void TNahled::CppWebBrowser1DownloadBegin() {
    // Nothing puts "Připojuji se..." back: only the first download of a run is preceded by it.
    Panel1->setText(QStringLiteral("Stahuji..."));
    Panel1->show();
    if (windowTitle().isEmpty() && currentRowName_) setWindowTitle(currentRowName_());
}

void TNahled::CppWebBrowser1DownloadComplete() { Panel1->hide(); }

void TNahled::SetCoverVisible(bool visible) { Panel1->setVisible(visible); }

bool TNahled::FormCloseQuery() {
    Panel1->hide();
    if (onCloseQuery_) onCloseQuery_();
    setWindowTitle(QString());
    return true;
}

void TNahled::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        CenterOnScreen(this);
    }
    CppWebBrowser1();
    QWidget::showEvent(event);
}

void TNahled::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TNahled::resizeEvent(QResizeEvent* event) {
    LayOut();
    QWidget::resizeEvent(event);
}

void TNahled::LayOut() {
    if (browser_) browser_->setGeometry(rect());
    Panel1->setGeometry(rect());
}

}  // namespace lomtrak::ui
