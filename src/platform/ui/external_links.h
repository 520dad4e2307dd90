#pragma once
// Which addresses from outside data (GitHub answers, issue bodies, Productboard) may be opened or
// loaded: https only, and a GitHub link only on the GitHub web host.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kestrune::ui {

// An https address with a host (for links to open and images to load).
bool isSafeOutsideUrl(const QUrl& url);

// An https address on `webHost` itself, for links that claim to be GitHub pages.
bool isGitHubWebUrl(const QUrl& url, const QString& webHost = QStringLiteral("github.com"));

// A page on GitHub's web host whose path is `segments`, each percent-encoded so that outside text
// stays inside its segment; nothing when a segment is empty, "." or "..".
std::optional<QUrl> gitHubWebPage(const QStringList& segments);

}  // namespace kestrune::ui
