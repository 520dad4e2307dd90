/*
 * Maps the JSON objects of GitHub's answers to database rows without writing anything itself. Each
 * row function first checks that it was given an object, then reads required members through
 * helpers that throw and optional ones through the shared reader with a default. A throw therefore
 * means no row at all, never a half-filled one. The selections have to name what the list row
 * functions read, since a member left out of the decoding would look absent to them; the
 * repository row uses its whole object instead.
 */
#include "features/sync/data/github_rows.h"

#include "core/network/github_object_reader.h"
#include "features/workspace/data/raw_metadata_text.h"
#include "platform/base/clock.h"
#include "platform/records/errors.h"

#include <QDateTime>

#include <optional>

namespace kestrune::github_rows {

namespace {

using Json = nlohmann::ordered_json;

// Gives the reader the JSON library's own word for a value's type, such as "array" or "number".
QString typeName(const Json& value)
{
    return QString::fromUtf8(value.type_name());
}

const GitHubObjectReader reader(&typeName);

// The test is for presence, not content: an empty text returned by the reader is accepted.
QString requiredText(const Json& object, const char* key)
{
    std::optional<QString> text = reader.optionalText(object, key);
    if (!text)
        throw TypeError(QStringLiteral("Missing required text \"%1\" in GitHub's answer").arg(QLatin1StringView(key)));
    return *text;
}

// Tests the optional and not the number, so a 0 that is present counts as given.
qint64 requiredInteger(const Json& object, const char* key)
{
    std::optional<qint64> n = reader.optionalInteger(object, key);
    if (!n)
        throw TypeError(
            QStringLiteral("Missing required number \"%1\" in GitHub's answer").arg(QLatin1StringView(key)));
    return *n;
}

// Milliseconds since the epoch of an ISO-8601 text; the current time when the value is absent.
qint64 instantOr(const std::optional<QString>& text)
{
    if (!text)
        return clock::now().toMSecsSinceEpoch();
    // "1970-01-01T00:00:01Z" gives 1000. An empty text is present but not a date, so it throws and
    // does not become the current time.
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw TypeError(QStringLiteral("Invalid date format: ") + *text);
    return parsed.toMSecsSinceEpoch();
}

}  // namespace

// The nesting follows the answer: name and date are read from the author inside the inner "commit"
// object, while sha stands at the top.
const json::Selection commitMembers{{"sha"}, {"commit", {{"author", {{"name"}, {"date"}}}, {"message"}}}};
const json::Selection branchMembers{{"name"}, {"commit", {{"sha"}}}};
const json::Selection pullRequestMembers{{"number"},     {"user", {{"login"}}}, {"title"},     {"state"},
                                         {"created_at"}, {"updated_at"},        {"additions"}, {"deletions"}};
const json::Selection contributorMembers{{"login"}, {"contributions"}};

CommitsCompanion commitRow(const Json& object, const QString& repositoryId)
{
    reader.requireObject(object, "a commit");
    const QString sha = requiredText(object, "sha");
    // Fetched in two steps so that a missing "commit" gets its own message, and one of another
    // type is refused by requireObject.
    const Json* commit = reader.present(object, "commit");
    if (!commit)
        throw TypeError(QStringLiteral("Missing required object \"commit\" in GitHub's answer"));
    reader.requireObject(*commit, "\"commit\"");
    // The author may be missing as a whole. For {"sha": "a1", "commit": {}} the row gets the
    // author "Unknown", an empty message and the current time.
    const Json* author = reader.optionalObject(*commit, "author");
    const std::optional<QString> name = author ? reader.optionalText(*author, "name") : std::nullopt;
    const std::optional<QString> date = author ? reader.optionalText(*author, "date") : std::nullopt;
    return CommitsCompanion{
        .sha = sha,
        .repositoryId = repositoryId,
        .author = name.value_or(QStringLiteral("Unknown")),
        .message = reader.optionalText(*commit, "message").value_or(QString()),
        .committedAt = instantOr(date),
    };
}

BranchesCompanion branchRow(const Json& object, const QString& repositoryId)
{
    reader.requireObject(object, "a branch");
    const QString name = requiredText(object, "name");
    // Without a commit the branch is still stored, with a null sha. isDefault is false for every
    // row built here, as nothing compares the name with the repository's default branch.
    const Json* commit = reader.optionalObject(object, "commit");
    return BranchesCompanion{
        .name = name,
        .repositoryId = repositoryId,
        .isDefault = false,
        .lastCommitSha = commit ? reader.optionalText(*commit, "sha") : std::nullopt,
        .lastCommitAt = std::optional<qint64>(),
    };
}

PullRequestsCompanion pullRequestRow(const Json& object, const QString& repositoryId)
{
    reader.requireObject(object, "a pull request");
    const qint64 number = requiredInteger(object, "number");
    const Json* user = reader.optionalObject(object, "user");
    const std::optional<QString> login = user ? reader.optionalText(*user, "login") : std::nullopt;
    const QString title = reader.optionalText(object, "title").value_or(QString());
    const QString state = reader.optionalText(object, "state").value_or(QStringLiteral("open"));
    // Each call reads the clock for itself, so when both dates are missing the two times can
    // differ slightly.
    const qint64 createdAt = instantOr(reader.optionalText(object, "created_at"));
    const qint64 updatedAt = instantOr(reader.optionalText(object, "updated_at"));
    // A count GitHub leaves out is stored as 0, so a 0 in additions or deletions can also mean
    // that the answer did not tell.
    return PullRequestsCompanion{
        .number = number,
        .repositoryId = repositoryId,
        .title = title,
        .state = state,
        .author = login.value_or(QStringLiteral("Unknown")),
        .createdAt = createdAt,
        .updatedAt = updatedAt,
        .additions = reader.optionalInteger(object, "additions").value_or(0),
        .deletions = reader.optionalInteger(object, "deletions").value_or(0),
    };
}

ContributorsCompanion contributorRow(const Json& object, const QString& repositoryId)
{
    reader.requireObject(object, "a contributor");
    // The login is the one member a contributor must have; a missing count becomes 0, and the last
    // contribution time is null.
    const QString login = requiredText(object, "login");
    return ContributorsCompanion{
        .login = login,
        .repositoryId = repositoryId,
        .contributions = reader.optionalInteger(object, "contributions").value_or(0),
        .lastContributedAt = std::optional<qint64>(),
    };
}

RepositoriesCompanion repositoryRow(const Json& object, const Repository& stored)
{
    reader.requireObject(object, "the repository");
    // GitHub's number goes to githubId only. The row's own id comes from `stored`, so the update
    // meets the same row and whatever refers to it by that id still does.
    const qint64 githubId = requiredInteger(object, "id");
    const QString name = requiredText(object, "name");
    const QString fullName = requiredText(object, "full_name");
    const QString url = requiredText(object, "html_url");
    const QString defaultBranch = reader.optionalText(object, "default_branch").value_or(QStringLiteral("main"));
    return RepositoriesCompanion{
        .id = stored.id,
        .workspaceId = stored.workspaceId,
        .githubId = githubId,
        .name = name,
        .fullName = fullName,
        .url = url,
        .defaultBranch = defaultBranch,
        .syncStatus = stored.syncStatus,
        .lastParsedAt = stored.lastParsedAt,
        .rawMetadata = std::optional<QString>(RawMetadataText(object)),
    };
}

}  // namespace kestrune::github_rows
