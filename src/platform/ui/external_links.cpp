#include "platform/ui/external_links.h"

namespace kestrune::ui {

bool isSafeOutsideUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool isGitHubWebUrl(const QUrl& url, const QString& webHost)
{
    return isSafeOutsideUrl(url) && url.host().compare(webHost, Qt::CaseInsensitive) == 0 && url.port(443) == 443;
}

}  // namespace kestrune::ui
