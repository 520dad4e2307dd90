// GitHubClient's GraphQL operations: the generic call, the project lists, the iteration and item
// queries, and the story-points walk over a project's items.

#include "core/network/github_client.h"
#include "core/network/github_queries.h"
#include "core/network/json_kind.h"
#include "platform/records/errors.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace kestrune {

namespace {

using Json = nlohmann::ordered_json;

TypeError shapeError(const QString& where, const QString& expected, const Json& found)
{
    return TypeError(QStringLiteral("GitHub's GraphQL answer holds %1 at %2 where %3 was expected")
                         .arg(jsonKind(found), where, expected));
}

// `object`'s member `key`, or nullptr when it is missing or null. `object` must be an object.
const Json* member(const Json& object, const char* key, const QString& where)
{
    if (!object.is_object())
        throw shapeError(where, QStringLiteral("an object"), object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A member that must be a text when present.
std::optional<QString> textMember(const Json& object, const char* key, const QString& where)
{
    const Json* value = member(object, key, where);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw shapeError(where + QStringLiteral(".") + QLatin1String(key), QStringLiteral("a text"), *value);
    return QString::fromStdString(value->get<std::string>());
}

const Json& listAt(const Json& value, const QString& where)
{
    if (!value.is_array())
        throw shapeError(where, QStringLiteral("a list"), value);
    return value;
}

// Called where the data an operation reads is missing: when GitHub said why, that is the failure,
// rather than an empty result that looks like a project without items.
void raiseReportedErrors(const Json& answer)
{
    const auto errors = answer.find("errors");
    if (errors == answer.end() || !errors->is_array() || errors->empty())
        return;
    const Json& first = errors->front();
    if (first.is_object()) {
        const auto message = first.find("message");
        if (message != first.end() && message->is_string())
            throw GraphQLError(QString::fromStdString(message->get<std::string>()));
    }
    throw GraphQLError(QStringLiteral("GitHub's GraphQL answer reported an error without a message"));
}

QCoro::Task<Json> post(std::shared_ptr<HttpClient> http, QString endpoint, QString query, Json variables)
{
    Json body = Json::object();
    body["query"] = query.toStdString();
    body["variables"] = std::move(variables);
    RequestOptions options;
    options.body = std::move(body);
    HttpResponse response = co_await http->post(endpoint, std::move(options));
    if (!response.data.is_object())
        throw shapeError(QStringLiteral("the top level"), QStringLiteral("an object"), response.data);
    co_return std::move(response.data);
}

QString queryText(std::string_view query)
{
    return QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size()));
}

// data → <holder> → projectsV2 → nodes
GitHubJsonList projectNodes(const Json& answer, const char* holder)
{
    const QString where = QStringLiteral("data.") + QLatin1String(holder);
    const Json* data = member(answer, "data", QStringLiteral("the top level"));
    const Json* owner = data ? member(*data, holder, QStringLiteral("data")) : nullptr;
    const Json* projects = owner ? member(*owner, "projectsV2", where) : nullptr;
    const Json* nodes = projects ? member(*projects, "nodes", where + QStringLiteral(".projectsV2")) : nullptr;
    if (!nodes) {
        raiseReportedErrors(answer);
        return {};
    }
    const Json& list = listAt(*nodes, where + QStringLiteral(".projectsV2.nodes"));
    return GitHubJsonList(list.begin(), list.end());
}

// The whole answer, unless it has no data and lists errors.
Json wholeAnswer(Json answer)
{
    if (!member(answer, "data", QStringLiteral("the top level")))
        raiseReportedErrors(answer);
    return answer;
}

// GitHub's number fields are reals; points are whole numbers, so the fraction is dropped.
int wholePoints(const Json& number, const QString& where)
{
    if (number.is_number_integer()) {
        if (number.is_number_unsigned()) {
            const auto value = number.get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return static_cast<int>(value);
        } else {
            const auto value = number.get<std::int64_t>();
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                return static_cast<int>(value);
        }
    } else if (number.is_number_float()) {
        const double value = std::trunc(number.get<double>());
        // Compared as doubles: both bounds are exact, and NaN fails both tests.
        if (value >= static_cast<double>(std::numeric_limits<int>::min())
            && value <= static_cast<double>(std::numeric_limits<int>::max()))
            return static_cast<int>(value);
    } else {
        throw shapeError(where, QStringLiteral("a number"), number);
    }
    throw TypeError(QStringLiteral("GitHub's GraphQL answer holds story points at %1 that are not a whole "
                                   "number in range")
                        .arg(where));
}

// The points a number field gives when its name says it holds story points: the first such field
// of the item wins.
std::optional<int> itemPoints(const Json& item, const QString& where)
{
    const Json* fieldValues = member(item, "fieldValues", where);
    const Json* nodes = fieldValues ? member(*fieldValues, "nodes", where + QStringLiteral(".fieldValues")) : nullptr;
    if (!nodes)
        return std::nullopt;
    const QString nodesWhere = where + QStringLiteral(".fieldValues.nodes");
    for (const Json& value : listAt(*nodes, nodesWhere)) {
        if (!value.is_object())
            continue;
        const Json* number = member(value, "number", nodesWhere);
        if (!number)
            continue;
        const Json* field = member(value, "field", nodesWhere);
        const QString name = (field ? textMember(*field, "name", nodesWhere + QStringLiteral(".field")) : std::nullopt)
                                 .value_or(QString())
                                 .toLower();
        if (name.contains(QLatin1String("point")) || name.contains(QLatin1String("estimate"))
            || name == QLatin1String("size"))
            return wholePoints(*number, nodesWhere + QStringLiteral(".number"));
    }
    return std::nullopt;
}

QString itemNumber(const Json& number, const QString& where)
{
    if (number.is_number_unsigned())
        return QString::number(number.get<std::uint64_t>());
    if (number.is_number_integer())
        return QString::number(number.get<std::int64_t>());
    throw shapeError(where, QStringLiteral("a whole number"), number);
}

// Adds one page's items to `points` and returns the cursor of the next page, if there is one.
std::optional<QString> readPointsPage(const Json& answer, StoryPointsMap& points)
{
    const Json* data = member(answer, "data", QStringLiteral("the top level"));
    const Json* node = data ? member(*data, "node", QStringLiteral("data")) : nullptr;
    const Json* items = node ? member(*node, "items", QStringLiteral("data.node")) : nullptr;
    if (!items) {
        raiseReportedErrors(answer);
        return std::nullopt;
    }
    const QString itemsWhere = QStringLiteral("data.node.items");
    if (const Json* nodes = member(*items, "nodes", itemsWhere)) {
        const QString where = itemsWhere + QStringLiteral(".nodes");
        for (const Json& item : listAt(*nodes, where)) {
            if (!item.is_object())
                continue;
            // A project note is neither an issue nor a pull request: it has no content to key.
            const Json* content = member(item, "content", where);
            if (!content)
                continue;
            const QString contentWhere = where + QStringLiteral(".content");
            const Json* number = member(*content, "number", contentWhere);
            const Json* repository = member(*content, "repository", contentWhere);
            if (!number || !repository)
                continue;
            const QString numberText = itemNumber(*number, contentWhere + QStringLiteral(".number"));
            const QString repositoryWhere = contentWhere + QStringLiteral(".repository");
            const Json* owner = member(*repository, "owner", repositoryWhere);
            const auto login =
                owner ? textMember(*owner, "login", repositoryWhere + QStringLiteral(".owner")) : std::nullopt;
            const auto name = textMember(*repository, "name", repositoryWhere);
            if (!login || !name)
                continue;
            const QString key = *login + QLatin1Char('/') + *name + QLatin1Char('#') + numberText;
            if (const auto value = itemPoints(item, where))
                points[key] = *value;
        }
    }
    const Json* pageInfo = member(*items, "pageInfo", itemsWhere);
    if (!pageInfo)
        return std::nullopt;
    const Json* hasNextPage = member(*pageInfo, "hasNextPage", itemsWhere + QStringLiteral(".pageInfo"));
    if (!hasNextPage || !hasNextPage->is_boolean() || !hasNextPage->get<bool>())
        return std::nullopt;
    return textMember(*pageInfo, "endCursor", itemsWhere + QStringLiteral(".pageInfo"));
}

}  // namespace

// As with the REST operations, each call copies the client and the endpoint before its first
// suspension and does not touch `this` afterwards.

QCoro::Task<nlohmann::ordered_json> GitHubClient::graphql(QString query, nlohmann::ordered_json variables)
{
    co_return co_await post(http_, graphqlEndpoint_, std::move(query), std::move(variables));
}

QCoro::Task<GitHubJsonList> GitHubClient::getUserProjects()
{
    Json variables = Json::object();
    variables["first"] = 50;
    const Json answer =
        co_await post(http_, graphqlEndpoint_, queryText(githubQueries::userProjects), std::move(variables));
    co_return projectNodes(answer, "viewer");
}

QCoro::Task<GitHubJsonList> GitHubClient::getOrgProjects(QString org)
{
    Json variables = Json::object();
    variables["org"] = org.toStdString();
    variables["first"] = 20;
    const Json answer =
        co_await post(http_, graphqlEndpoint_, queryText(githubQueries::orgProjects), std::move(variables));
    co_return projectNodes(answer, "organization");
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::getProjectIterations(QString projectId)
{
    Json variables = Json::object();
    variables["projectId"] = projectId.toStdString();
    Json answer =
        co_await post(http_, graphqlEndpoint_, queryText(githubQueries::projectIterations), std::move(variables));
    co_return wholeAnswer(std::move(answer));
}

QCoro::Task<nlohmann::ordered_json> GitHubClient::getIterationItems(QString projectId)
{
    Json variables = Json::object();
    variables["projectId"] = projectId.toStdString();
    variables["first"] = 100;
    Json answer =
        co_await post(http_, graphqlEndpoint_, queryText(githubQueries::iterationItems), std::move(variables));
    co_return wholeAnswer(std::move(answer));
}

QCoro::Task<StoryPointsMap> GitHubClient::getProjectItemsWithPoints(QString projectId, std::optional<QString> cursor)
{
    const auto http = http_;
    const QString endpoint = graphqlEndpoint_;
    const QString query = queryText(githubQueries::projectItemsWithPoints);
    StoryPointsMap points;
    // A server that hands back a cursor it has already given would otherwise be asked for ever.
    std::set<QString> seen;
    if (cursor)
        seen.insert(*cursor);
    for (;;) {
        Json variables = Json::object();
        variables["projectId"] = projectId.toStdString();
        variables["first"] = 100;
        if (cursor)
            variables["cursor"] = cursor->toStdString();
        const Json answer = co_await post(http, endpoint, query, std::move(variables));
        // Entries of later pages replace those of earlier ones.
        const std::optional<QString> next = readPointsPage(answer, points);
        if (!next || !seen.insert(*next).second)
            break;
        cursor = next;
    }
    co_return points;
}

}  // namespace kestrune
