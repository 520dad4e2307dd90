#pragma once
// GitHub's REST and GraphQL operations, each over the one configured HTTP client
// (apiHttpClientProvider). Errors are the HTTP client's own and pass through unchanged.

#include "platform/http/http_client.h"
#include "platform/providers/providers.h"

#include <QString>

#include <memory>

namespace kestrune {

class GitHubClient {
public:
    // `graphqlEndpoint` is the absolute address GraphQL queries are posted to.
    GitHubClient(std::shared_ptr<HttpClient> http, QString graphqlEndpoint);

    // The configured client. An operation copies this pointer before its first co_await, so the
    // client stays alive for the whole call.
    const std::shared_ptr<HttpClient>& http() const { return http_; }
    const QString& graphqlEndpoint() const { return graphqlEndpoint_; }

private:
    std::shared_ptr<HttpClient> http_;
    QString graphqlEndpoint_;
};

std::shared_ptr<GitHubClient> makeGitHubClient(Ref& ref);

inline const Provider<std::shared_ptr<GitHubClient>> githubClientProvider{"githubClientProvider", makeGitHubClient};

}  // namespace kestrune
