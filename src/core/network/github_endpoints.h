#pragma once
// Where GitHub is reached: the REST root that relative request paths are joined to, and the
// GraphQL endpoint. The GitHub token is only ever sent to these two origins. The application uses
// GitHub's public service; tests override gitHubEndpointsProvider with a loopback server.

#include "platform/providers/providers.h"

#include <QString>

namespace kestrune {

struct GitHubEndpoints {
    QString restRoot;
    QString graphqlEndpoint;

    // https://api.github.com and https://api.github.com/graphql
    static GitHubEndpoints publicGitHub();

    // True when `address` has the scheme, host and port of the REST root or of the GraphQL
    // endpoint: the places that may be given the token.
    bool isGitHubAddress(const QString& address) const;
};

extern const Provider<GitHubEndpoints> gitHubEndpointsProvider;

}  // namespace kestrune
