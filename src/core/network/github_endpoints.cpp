/*
 * Supplies the public GitHub addresses and decides whether an address shares an origin with either
 * configured endpoint.
 */
#include "core/network/github_endpoints.h"

#include <QUrl>

namespace kestrune {

namespace {

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    // QUrl also uses -1 for "no port", so other schemes match only when their ports are equal or
    // both absent.
    return -1;
}

// Scheme, host and port; QUrl gives scheme and host in lower case.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme() && a.host() == b.host()
           && a.port(defaultPort(a.scheme())) == b.port(defaultPort(b.scheme()));
}

}  // namespace

GitHubEndpoints GitHubEndpoints::publicGitHub()
{
    return {QStringLiteral("https://api.github.com"), QStringLiteral("https://api.github.com/graphql")};
}

// The path is ignored, and a relative address has no host, so it never matches. Https without a
// port equals https with 443, but not 8443.
bool GitHubEndpoints::isGitHubAddress(const QString& address) const
{
    const QUrl url(address);
    return sameOrigin(url, QUrl(restRoot)) || sameOrigin(url, QUrl(graphqlEndpoint));
}

}  // namespace kestrune

namespace kestrune {

const Provider<GitHubEndpoints> gitHubEndpointsProvider{"gitHubEndpointsProvider",
                                                        [](Ref&) { return GitHubEndpoints::publicGitHub(); }};

}  // namespace kestrune
