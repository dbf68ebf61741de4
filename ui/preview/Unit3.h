#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "ui/preview/BrowserView.h"

class QLabel;

namespace lomtrak::ui {

// What the browser is sent to for a path as the user wrote it in an entry: an address with a
// scheme (http:, https:, ftp:, file:, about: ...) as it stands, an empty path as an empty page,
// and anything else as the local file LocalFilePath (core/local_path.h) makes of it. A javascript:
// address is refused (an empty page): it would run in the page shown before.
QUrl PreviewAddress(const QString& path, const QString& workingDir);

// The preview window: a tool window hosting a web view, used to open an entry's path and to
// show the help pages. Made the first time a command needs it (ProgramWindows), and the web view
// inside (and with it the browser module, Qt WebEngine and Chromium's processes) is created only
// when the window is first shown or navigated, so that starting the program stays light.
class TNahled : public QWidget {
    Q_OBJECT
public:
    explicit TNahled(QWidget* parent = nullptr);
    ~TNahled() override;

    // Supplies the name of the main grid's current row at the moment a download begins.
    void SetCurrentRowName(std::function<QString()> currentRowName);
    // Runs at every close query; the main window clears the tick of "Náhled" here.
    void SetOnCloseQuery(std::function<void()> onCloseQuery);
    // Receives the message when the browser module cannot be loaded, once per window, after
    // the command that wanted the browser has finished. The window then stays empty.
    void SetOnBrowserMissing(std::function<void(const QString& message)> onBrowserMissing);
    // The browser module to load on first use; InstalledModule("lomtrak_browser") unless set.
    void SetBrowserModule(const QString& moduleFile) { moduleFile_ = moduleFile; }

    // Shows the window and brings it to the front.
    void ShowWindow();
    // Navigates the browser to an entry's path or a help page (see PreviewAddress); the result
    // is not examined: what an unreachable address shows is the browser's own doing.
    void Navigate(const QString& path);
    void NavigateUrl(const QUrl& url);

    // The web view, created on first use; nullptr when the browser module cannot be loaded.
    BrowserView* CppWebBrowser1();
    bool HasBrowser() const { return browser_ != nullptr; }
    // An entry's preview starts behind the cover Panel1; a help page shows without it.
    void SetCoverVisible(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void CppWebBrowser1DownloadBegin();
    void CppWebBrowser1DownloadComplete();

private:
    // Runs on every close, by the user or by a command; closing is always allowed.
    bool FormCloseQuery();
    void LayOut();

    // White cover with "Připojuji se..." / "Stahuji...", lying over the browser while visible.
    QLabel* Panel1 = nullptr;

    BrowserView* browser_ = nullptr;
    QString moduleFile_;
    bool browserMissing_ = false;
    std::function<QString()> currentRowName_;
    std::function<void()> onCloseQuery_;
    std::function<void(const QString&)> onBrowserMissing_;
    bool placed_ = false;
};

}  // namespace lomtrak::ui
