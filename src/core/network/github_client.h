#pragma once
// GitHub's REST and GraphQL operations, each over the one configured HTTP client
// (apiHttpClientProvider). Errors are the HTTP client's own and pass through unchanged.

#include "core/network/github_operation_types.h"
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

    // ---- Operations: github_rest_operations.cpp and github_graphql_operations.cpp ----------------
    // Each makes one request through http() (the story-points walk one per page) and returns the
    // decoded body, or the part of it named. Failures of the HTTP client (HttpError) pass through,
    // except in getCommit. An answer of the wrong shape raises TypeError. An owner, repository or
    // hash that is empty, "." or "..", or that holds a "/", raises ArgumentError before anything is
    // sent; every other character is percent-encoded into its path segment.

    // REST; list operations read one page of 100. Where a list operation takes a selection, the
    // entries it returns hold only the members the selection names (all of them by default).
    QCoro::Task<nlohmann::ordered_json> getCurrentUser();
    QCoro::Task<GitHubJsonList> getUserRepositories();
    QCoro::Task<GitHubJsonList> getUserOrganizations();
    QCoro::Task<nlohmann::ordered_json> createRepository(QString name);
    QCoro::Task<nlohmann::ordered_json> getRepository(QString owner, QString repo);
    QCoro::Task<GitHubJsonList> getCommits(QString owner, QString repo, json::Selection keep = {});
    QCoro::Task<GitHubJsonList> getBranches(QString owner, QString repo, json::Selection keep = {});
    // The open ones.
    QCoro::Task<GitHubJsonList> getPullRequests(QString owner, QString repo, json::Selection keep = {});
    // None on a 204.
    QCoro::Task<GitHubJsonList> getContributors(QString owner, QString repo, json::Selection keep = {});
    // Issues labelled "pm:milestone", open and closed.
    QCoro::Task<GitHubJsonList> getIssuesByLabel(QString owner, QString repo);
    // Open issues without the pull requests GitHub lists among them, in GitHub's order.
    QCoro::Task<GitHubJsonList> getOpenIssues(QString owner, QString repo);
    QCoro::Task<nlohmann::ordered_json> getIssue(QString owner, QString repo, int issueNumber);
    QCoro::Task<GitHubJsonList> getIssueTimeline(QString owner, QString repo, int issueNumber);
    QCoro::Task<GitHubJsonList> getPullRequestReviews(QString owner, QString repo, int number);
    QCoro::Task<GitHubJsonList> getPullRequestCommits(QString owner, QString repo, int number);
    // Null instead of an error when the request or its decoding fails (an unknown hash is a 404).
    QCoro::Task<std::optional<nlohmann::ordered_json>> getCommit(QString owner, QString repo, QString sha);
    QCoro::Task<nlohmann::ordered_json> createIssue(QString owner, QString repo, QString title, QString body,
                                                    QStringList labels);
    // Without a title only the body is sent; GitHub keeps the rest.
    QCoro::Task<nlohmann::ordered_json> updateIssue(QString owner, QString repo, int issueNumber, QString body,
                                                    std::optional<QString> title = std::nullopt);

    // GraphQL. graphql() returns the answer as it came, "errors" and all. The project operations
    // raise GraphQLError when the answer lists errors and lacks the data they read; without
    // errors, missing data gives an empty result.
    QCoro::Task<nlohmann::ordered_json> graphql(QString query, nlohmann::ordered_json variables);
    // data -> viewer -> projectsV2 -> nodes
    QCoro::Task<GitHubJsonList> getUserProjects();
    // data -> organization -> projectsV2 -> nodes
    QCoro::Task<GitHubJsonList> getOrgProjects(QString org);
    // The whole answer.
    QCoro::Task<nlohmann::ordered_json> getProjectIterations(QString projectId);
    // The whole answer; the first 100 items.
    QCoro::Task<nlohmann::ordered_json> getIterationItems(QString projectId);
    // Story points of every item from `cursor` on, following the pages to the end (a page that
    // repeats a cursor already seen ends the walk); later pages replace equal keys.
    QCoro::Task<StoryPointsMap> getProjectItemsWithPoints(QString projectId,
                                                          std::optional<QString> cursor = std::nullopt);
    // ---- end of operations -----------------------------------------------------------------------

private:
    std::shared_ptr<HttpClient> http_;
    QString graphqlEndpoint_;
};

std::shared_ptr<GitHubClient> makeGitHubClient(Ref& ref);

extern const Provider<std::shared_ptr<GitHubClient>> githubClientProvider;

}  // namespace kestrune
