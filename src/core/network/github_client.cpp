/*
 * Builds the GitHub client from the configured HTTP client and the GraphQL address, and offers it
 * through a provider.
 */
#include "core/network/github_client.h"

#include "core/network/api_http_client.h"
#include "core/network/github_endpoints.h"

#include <utility>

namespace kestrune {

GitHubClient::GitHubClient(std::shared_ptr<HttpClient> http, QString graphqlEndpoint)
    : http_(std::move(http)), graphqlEndpoint_(std::move(graphqlEndpoint))
{
}

std::shared_ptr<GitHubClient> makeGitHubClient(Ref& ref)
{
    // The client keeps its own copy of the endpoint, so it is not looked up again for each
    // request.
    return std::make_shared<GitHubClient>(ref.watch(apiHttpClientProvider),
                                          ref.read(gitHubEndpointsProvider).graphqlEndpoint);
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<GitHubClient>> githubClientProvider{"githubClientProvider", makeGitHubClient};

}  // namespace kestrune
