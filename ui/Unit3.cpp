/*
 * Shows web pages and local files in a tool window whose embedded browser is created only when
 * first needed. A path is turned into a URL, the browser loads it, and the browser's load signals
 * show and hide a status panel that covers the page. The first load after a closing also fills the
 * empty title through a callback given by the owner. Closing clears the title again, so the same
 * window can serve another row.
 */
#include "Unit3.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QWebEngineView>

#include "CenterOnScreen.h"
#include "DialogFont.h"

namespace lomtrak::ui {

// With the working directory "/data", "img\a.jpg" becomes the file URL of /data/img/a.jpg. A path
// with a web scheme keeps it, and an empty path gives the blank page.
QUrl PreviewAddress(const QString& path, const QString& workingDir) {
    if (path.isEmpty()) return QUrl(QStringLiteral("about:blank"));
    // A scheme needs two letters at least, so "C:\..." stays a (Windows-style) file path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(path).hasMatch()) {
        // A script address would run inside whatever page the window shows (a local help page
        // can read local files): a path from a data file must never do that.
        if (path.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive))
            return QUrl(QStringLiteral("about:blank"));
        return QUrl(path, QUrl::TolerantMode);
    }
    QString local = path;
    local.replace(u'\\', u'/');
    // Outside Windows, Qt takes "C:/a.jpg" for a relative path; without this test the working
    // directory would be put in front of it.
    const bool driveLetter = local.size() >= 2 && local[0].isLetter() && local[1] == u':';
    if (!driveLetter && QDir::isRelativePath(local)) local = QDir(workingDir).filePath(local);
    return QUrl::fromLocalFile(local);
}

// Chromium refuses to start as root with its sandbox on. It reads the variable when the engine
// starts, so this must run before the first view is created. Flags already set are kept, and the
// switch is not added twice.
void AllowWebEngineAsRoot() {
    if (geteuid() != 0) return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox")) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--no-sandbox");
}

TNahled::TNahled(QWidget* parent) : QWidget(parent, Qt::Tool) {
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

QWebEngineView* TNahled::CppWebBrowser1() {
    if (!browser_) {
        AllowWebEngineAsRoot();
        browser_ = new QWebEngineView(this);
        browser_->setObjectName(QStringLiteral("CppWebBrowser1"));
        connect(browser_, &QWebEngineView::loadStarted, this,
                &TNahled::CppWebBrowser1DownloadBegin);
        connect(browser_, &QWebEngineView::loadFinished, this,
                &TNahled::CppWebBrowser1DownloadComplete);
        // The panel was created first but must lie on top of the browser.
        browser_->lower();
        // Resizes that came before the browser existed reached only the panel, and a child added
        // to a visible window stays hidden until it is shown.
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

void TNahled::NavigateUrl(const QUrl& url) { CppWebBrowser1()->setUrl(url); }

void TNahled::CppWebBrowser1DownloadBegin() {
    // Nothing puts "Připojuji se..." back: only the first download of a run is preceded by it.
    Panel1->setText(QStringLiteral("Stahuji..."));
    Panel1->show();
    if (windowTitle().isEmpty() && currentRowName_) setWindowTitle(currentRowName_());
}

void TNahled::CppWebBrowser1DownloadComplete() { Panel1->hide(); }

// The owner's callback runs before the title is cleared, so it can still read it.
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
    // Builds the browser even when the window is opened without an address.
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
