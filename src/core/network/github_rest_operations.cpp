// GitHubClient's REST operations: the one place that knows GitHub's REST paths. Each makes one
// request and hands back the decoded body; only getOpenIssues and getCommit look inside it.

#include "core/network/github_client.h"
#include "core/network/json_kind.h"
#include "platform/records/errors.h"

#include <QUrl>

#include <utility>

namespace kestrune {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kNoContent = 204;

// Owner logins, repository names and commit hashes come from GitHub's answers and from issue
// bodies, so they must never step out of their place in the path: "", "." and ".." would change
// which resource is meant, and a "/" would add a segment. Anything else is percent-encoded.
QString pathSegment(const QString& value, const QString& what)
{
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String("..")
        || value.contains(QLatin1Char('/')))
        throw ArgumentError(QStringLiteral("Refused GitHub %1 \"%2\": it must be one path segment, not empty, "
                                           "\".\" or \"..\", and without \"/\"")
                                .arg(what, value));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString repoPath(const QString& owner, const QString& repo)
{
    return QStringLiteral("/repos/") + pathSegment(owner, QStringLiteral("owner")) + QLatin1Char('/')
           + pathSegment(repo, QStringLiteral("repository name"));
}

// One page of 100: lists are never paged further.
QueryParameters firstPage(QueryParameters before = {})
{
    before.emplace_back(QStringLiteral("page"), QStringLiteral("1"));
    before.emplace_back(QStringLiteral("per_page"), QStringLiteral("100"));
    return before;
}

RequestOptions withQuery(QueryParameters query)
{
    RequestOptions options;
    options.query = std::move(query);
    return options;
}

RequestOptions withBody(Json body)
{
    RequestOptions options;
    options.body = std::move(body);
    return options;
}

QCoro::Task<Json> request(std::shared_ptr<HttpClient> http, QString method, QString path, RequestOptions options)
{
    HttpResponse response = co_await http->send(method, path, std::move(options));
    co_return std::move(response.data);
}

Json objectFrom(Json data, const QString& method, const QString& path)
{
    if (!data.is_object())
        throw TypeError(QStringLiteral("GitHub answered %1 %2 with %3 where an object was expected")
                            .arg(method, path, jsonKind(data)));
    return data;
}

GitHubJsonList listFrom(Json data, const QString& method, const QString& path)
{
    if (!data.is_array())
        throw TypeError(QStringLiteral("GitHub answered %1 %2 with %3 where a list was expected")
                            .arg(method, path, jsonKind(data)));
    GitHubJsonList list;
    list.reserve(data.size());
    for (Json& element : data)
        list.push_back(std::move(element));
    return list;
}

QCoro::Task<Json> fetchObject(std::shared_ptr<HttpClient> http, QString method, QString path,
                              RequestOptions options = {})
{
    Json data = co_await request(std::move(http), method, path, std::move(options));
    co_return objectFrom(std::move(data), method, path);
}

QCoro::Task<GitHubJsonList> fetchList(std::shared_ptr<HttpClient> http, QString path, RequestOptions options = {})
{
    const QString method = QStringLiteral("GET");
    Json data = co_await request(std::move(http), method, path, std::move(options));
    co_return listFrom(std::move(data), method, path);
}

Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

}  // namespace

// Every operation takes its own copy of the client before its first suspension and never touches
// `this` afterwards, so a GitHubClient released mid-call does not take the call down with it.

QCoro::Task<nlohmann::ordered_json> GitHubClient::getCurrentUser()
{
    const auto http = http_;
    const QString path = QStringLiteral("/user");
    co_return co_await fetchObject(http, QStringLiteral("GET"), path);
}

QCoro::Task<GitHubJsonList> GitHubClient::getUserRepositories()
{
    RequestOptions options = withQuery(firstPage());
    options.query.emplace_back(QStringLiteral("sort"), QStringLiteral("updated"));
    options.query.emplace_back(QStringLiteral("affiliation"), QStringLiteral("owner,collaborator,organization_member"));
    const auto http = http_;
    const QString path = QStringLiteral("/user/repos");
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getUserOrganizations()
{
    const auto http = http_;
    const QString path = QStringLiteral("/user/orgs");
    co_return co_await fetchList(http, path);
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::createRepository(QString name)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["description"] = "Cross-repo planning repository for milestones. Managed by Kestrune.";
    body["private"] = true;
    body["auto_init"] = true;
    const auto http = http_;
    const QString path = QStringLiteral("/user/repos");
    RequestOptions options = withBody(std::move(body));
    co_return co_await fetchObject(http, QStringLiteral("POST"), path, std::move(options));
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::getRepository(QString owner, QString repo)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo);
    co_return co_await fetchObject(http, QStringLiteral("GET"), path);
}

QCoro::Task<GitHubJsonList> GitHubClient::getCommits(QString owner, QString repo, json::Selection keep)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/commits");
    RequestOptions options = withQuery(firstPage());
    options.keep = std::move(keep);
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getBranches(QString owner, QString repo, json::Selection keep)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/branches");
    RequestOptions options = withQuery(firstPage());
    options.keep = std::move(keep);
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getPullRequests(QString owner, QString repo, json::Selection keep)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/pulls");
    RequestOptions options = withQuery(firstPage({{QStringLiteral("state"), QStringLiteral("open")}}));
    options.keep = std::move(keep);
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getContributors(QString owner, QString repo, json::Selection keep)
{
    const auto http = http_;
    const QString method = QStringLiteral("GET");
    const QString path = repoPath(owner, repo) + QStringLiteral("/contributors");
    RequestOptions options = withQuery(firstPage());
    options.keep = std::move(keep);
    HttpResponse response = co_await http->send(method, path, std::move(options));
    // GitHub answers "204 No Content" for a repository without commits: nobody has contributed.
    if (response.status == kNoContent && response.rawBody.trimmed().isEmpty())
        co_return GitHubJsonList();
    co_return listFrom(std::move(response.data), method, path);
}

QCoro::Task<GitHubJsonList> GitHubClient::getIssuesByLabel(QString owner, QString repo)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/issues");
    RequestOptions options = withQuery(firstPage({{QStringLiteral("labels"), QStringLiteral("pm:milestone")},
                                                  {QStringLiteral("state"), QStringLiteral("all")}}));
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getOpenIssues(QString owner, QString repo)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/issues");
    RequestOptions options = withQuery(firstPage({{QStringLiteral("state"), QStringLiteral("open")}}));
    GitHubJsonList listed = co_await fetchList(http, path, std::move(options));
    // GitHub lists pull requests among issues and marks them with a "pull_request" key, whatever
    // its value. Elements that are not objects are kept for the caller to trip over, as in every
    // other list.
    GitHubJsonList issues;
    issues.reserve(listed.size());
    for (Json& item : listed)
        if (!item.is_object() || !item.contains("pull_request"))
            issues.push_back(std::move(item));
    co_return issues;
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::getIssue(QString owner, QString repo, int issueNumber)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/issues/") + QString::number(issueNumber);
    co_return co_await fetchObject(http, QStringLiteral("GET"), path);
}

QCoro::Task<GitHubJsonList> GitHubClient::getIssueTimeline(QString owner, QString repo, int issueNumber)
{
    const auto http = http_;
    const QString path =
        repoPath(owner, repo) + QStringLiteral("/issues/") + QString::number(issueNumber) + QStringLiteral("/timeline");
    RequestOptions options = withQuery(firstPage());
    // The timeline still wants its preview media type; it replaces the default "Accept".
    options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/vnd.github.mockingbird-preview+json"));
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getPullRequestReviews(QString owner, QString repo, int number)
{
    const auto http = http_;
    const QString path =
        repoPath(owner, repo) + QStringLiteral("/pulls/") + QString::number(number) + QStringLiteral("/reviews");
    RequestOptions options = withQuery(firstPage());
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<GitHubJsonList> GitHubClient::getPullRequestCommits(QString owner, QString repo, int number)
{
    const auto http = http_;
    const QString path =
        repoPath(owner, repo) + QStringLiteral("/pulls/") + QString::number(number) + QStringLiteral("/commits");
    RequestOptions options = withQuery(firstPage());
    co_return co_await fetchList(http, path, std::move(options));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> GitHubClient::getCommit(QString owner, QString repo, QString sha)
{
    const auto http = http_;
    // A refused segment is a fault of the caller's input, not a failed request: it is raised.
    const QString path =
        repoPath(owner, repo) + QStringLiteral("/commits/") + pathSegment(sha, QStringLiteral("commit hash"));
    std::optional<Json> commit;
    try {
        commit = co_await fetchObject(http, QStringLiteral("GET"), path);
    } catch (const std::exception&) {
        // The logging step has already written the failure; callers treat an unknown commit as
        // one without an author.
        commit.reset();
    }
    co_return commit;
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::createIssue(QString owner, QString repo, QString title, QString body,
                                                              QStringList labels)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/issues");
    Json issue = Json::object();
    issue["title"] = title.toStdString();
    issue["body"] = body.toStdString();
    issue["labels"] = textList(labels);
    RequestOptions options = withBody(std::move(issue));
    co_return co_await fetchObject(http, QStringLiteral("POST"), path, std::move(options));
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::updateIssue(QString owner, QString repo, int issueNumber,
                                                              QString body, std::optional<QString> title)
{
    const auto http = http_;
    const QString path = repoPath(owner, repo) + QStringLiteral("/issues/") + QString::number(issueNumber);
    // Only what is sent changes on GitHub, so a push that has no title leaves the title alone.
    Json changes = Json::object();
    if (title)
        changes["title"] = title->toStdString();
    changes["body"] = body.toStdString();
    RequestOptions options = withBody(std::move(changes));
    co_return co_await fetchObject(http, QStringLiteral("PATCH"), path, std::move(options));
}

}  // namespace kestrune
