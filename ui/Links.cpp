/*
 * Builds the program's addresses and fixed texts from constants and sends links through one
 * replaceable opener. OpenLink calls whatever function the shared static holds: the desktop's
 * handler until SetLinkOpener puts another in its place.
 */
#include "Links.h"

#include <QDesktopServices>
#include <QUrl>

namespace lomtrak::ui {

namespace links {

QString SiteUrl() { return QString::fromUtf8(kSiteUrl); }
QString PortalUrl() { return QString::fromUtf8(kPortalUrl); }
QString HomePageUrl() { return SiteUrl() + QStringLiteral("?soft;lomtrak"); }
QString SupportAddress() { return QString::fromUtf8(kSupportAddress); }
QString SupportMailUrl() { return MailUrl(SupportAddress()); }
QString MailUrl(const QString& address) {
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=Lomtrak");
}
QString CopyrightText() {
    return QStringLiteral("Copyright © 2005 ") + QString::fromUtf8(kMakerName);
}

}  // namespace links

namespace {

void OpenWithDesktop(QWidget* /*parent*/, const QString& link) {
    // Tolerant parsing keeps the address as written ("?soft;lomtrak" stays the query).
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

LinkOpener& CurrentOpener() {
    static LinkOpener opener = OpenWithDesktop;
    return opener;
}

}  // namespace

void OpenLink(QWidget* parent, const QString& link) { CurrentOpener()(parent, link); }

// Returns the opener that was in use, so the caller can pass it back later to restore it. An empty
// `opener` brings back the desktop one, so OpenLink is not left with an empty function.
LinkOpener SetLinkOpener(LinkOpener opener) {
    LinkOpener previous = std::move(CurrentOpener());
    CurrentOpener() = opener ? std::move(opener) : LinkOpener(OpenWithDesktop);
    return previous;
}

}  // namespace lomtrak::ui
