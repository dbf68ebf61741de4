/*
 * Supplies the addresses set by the build and opens links through one replaceable function, which
 * is the desktop's until SetLinkOpener puts in another.
 */
#include "ui/program/Links.h"

#include <QDesktopServices>
#include <QUrl>

#include "lomtrak_version.h"

namespace lomtrak::ui {

namespace links {

QString SiteUrl() { return QStringLiteral(LOMTRAK_SITE_URL); }
QString PortalUrl() { return QStringLiteral(LOMTRAK_PORTAL_URL); }
QString HomePageUrl() { return QStringLiteral(LOMTRAK_HOMEPAGE_URL); }
QString SupportAddress() { return QStringLiteral(LOMTRAK_SUPPORT_ADDRESS); }
// The address is joined in without percent-encoding, so it must already be fit for a URL.
QString MailUrl(const QString& address) {
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=Lomtrak");
}
QString CopyrightText() { return QStringLiteral("Copyright © 2005 " LOMTRAK_MAKER); }

}  // namespace links

namespace {

void OpenWithDesktop(QWidget* /*parent*/, const QString& link) {
    // Tolerant parsing keeps the address as written ("?soft;lomtrak" stays the query).
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

LinkOpener& CurrentOpener() {
    // Built on first use, so the opener is ready however early the first call comes.
    static LinkOpener opener = OpenWithDesktop;
    return opener;
}

}  // namespace

void OpenLink(QWidget* parent, const QString& link) { CurrentOpener()(parent, link); }

LinkOpener SetLinkOpener(LinkOpener opener) {
    LinkOpener previous = std::move(CurrentOpener());
    // An empty function is never stored, because calling an empty std::function in OpenLink would
    // throw.
    CurrentOpener() = opener ? std::move(opener) : LinkOpener(OpenWithDesktop);
    return previous;
}

}  // namespace lomtrak::ui
