/*
 * Checks links by their parsed parts, and puts the GitHub addresses it builds through the same
 * check.
 */
#include "platform/ui/external_links.h"

namespace kestrune::ui {

bool isSafeOutsideUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool isGitHubWebUrl(const QUrl& url, const QString& webHost)
{
    // port(443) yields 443 when none is given, so ":443" passes and ":8443" fails.
    return isSafeOutsideUrl(url) && url.host().compare(webHost, Qt::CaseInsensitive) == 0 && url.port(443) == 443;
}

std::optional<QUrl> gitHubWebPage(const QStringList& segments)
{
    QByteArray path;
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
        // A slash is encoded too: "a/b" becomes "a%2Fb".
        path += '/' + QUrl::toPercentEncoding(segment);
    }
    const QUrl url(QStringLiteral("https://github.com") + QString::fromLatin1(path), QUrl::StrictMode);
    if (!isGitHubWebUrl(url))
        return std::nullopt;
    return url;
}

}  // namespace kestrune::ui
