/*
 * Hands web and mail addresses to the desktop's default handler and refuses other schemes.
 */
#include "platform/ui/url_opener.h"

#include <QDesktopServices>

namespace kestrune::ui {

bool DesktopUrlOpener::canOpen(const QUrl& url) const
{
    const QString scheme = url.scheme();
    return url.isValid()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http")
               || scheme == QLatin1String("mailto"));
}

bool DesktopUrlOpener::open(const QUrl& url)
{
    return canOpen(url) && QDesktopServices::openUrl(url);
}

}  // namespace kestrune::ui

namespace kestrune::ui {

const Provider<std::shared_ptr<UrlOpener>> urlOpenerProvider{
    "urlOpenerProvider", [](Ref&) -> std::shared_ptr<UrlOpener> { return std::make_shared<DesktopUrlOpener>(); }};

}  // namespace kestrune::ui
