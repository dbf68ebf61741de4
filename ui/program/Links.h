#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lomtrak::ui {

// The maker's addresses, which the build writes into the generated header from the one place
// that also gives them to the package, so the about box, the Help menu, the e-mail link and the
// package can never disagree. The domains are the reserved example domains.
namespace links {

QString SiteUrl();
QString PortalUrl();
// The program's own page: the site address followed directly by "?soft;lomtrak" (the
// project's home page).
QString HomePageUrl();
QString SupportAddress();
// The e-mail link for an address shown to the user: "mailto:" + the address +
// "?subject=Lomtrak", so the message is addressed to exactly the address shown.
QString MailUrl(const QString& address);
// The wording of the about box's copyright label.
QString CopyrightText();

}  // namespace links

// Hands a link to the desktop (default browser or mail program). `parent` is the window whose
// command opened it. The result is deliberately ignored: a link the desktop cannot open is not
// the program's failure to report.
void OpenLink(QWidget* parent, const QString& link);

// Replaces what OpenLink does, so tests record the address instead of starting a browser.
// Passing an empty function restores the desktop opener. Returns the opener in use before.
using LinkOpener = std::function<void(QWidget* parent, const QString& link)>;
LinkOpener SetLinkOpener(LinkOpener opener);

}  // namespace lomtrak::ui
