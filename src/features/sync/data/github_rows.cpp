#include "features/sync/data/github_rows.h"

#include "platform/records/errors.h"
#include "features/workspace/data/raw_metadata_text.h"
#include "platform/base/clock.h"

#include <QDateTime>

#include <limits>
#include <optional>

namespace kestrune::github_rows {

namespace {

using Json = nlohmann::ordered_json;

QString typeName(const Json& value)
{
    return QString::fromUtf8(value.type_name());
}

[[noreturn]] void wrongType(const char* key, const char* expected, const Json& found)
{
    throw TypeError(QStringLiteral("Expected \"%1\" to be %2 in GitHub's answer, found %3")
                        .arg(QLatin1StringView(key), QLatin1StringView(expected), typeName(found)));
}

const Json& requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("Expected %1 in GitHub's answer to be an object, found %2")
                            .arg(QLatin1StringView(what), typeName(value)));
    return value;
}

// The value under `key`, or nullptr when the key is missing or null (GitHub writes null for
// "none", which reads like a missing key).
const Json* present(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text", *value);
    return QString::fromStdString(value->get<std::string>());
}

QString requiredText(const Json& object, const char* key)
{
    std::optional<QString> text = optionalText(object, key);
    if (!text)
        throw TypeError(QStringLiteral("Missing required text \"%1\" in GitHub's answer").arg(QLatin1StringView(key)));
    return *text;
}

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(n);
    }
    wrongType(key, "a whole number", *value);
}

qint64 requiredInteger(const Json& object, const char* key)
{
    std::optional<qint64> n = optionalInteger(object, key);
    if (!n)
        throw TypeError(QStringLiteral("Missing required number \"%1\" in GitHub's answer").arg(QLatin1StringView(key)));
    return *n;
}

// A nested object, or nothing when it is missing or null.
const Json* optionalObject(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (value && !value->is_object())
        wrongType(key, "an object", *value);
    return value;
}

// Milliseconds since the epoch of an ISO-8601 text; the current time when the value is absent.
qint64 instantOr(const std::optional<QString>& text)
{
    if (!text)
        return clock::now().toMSecsSinceEpoch();
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw TypeError(QStringLiteral("Invalid date format: ") + *text);
    return parsed.toMSecsSinceEpoch();
}

}  // namespace

CommitsCompanion commitRow(const Json& object, const QString& repositoryId)
{
    requireObject(object, "a commit");
    const QString sha = requiredText(object, "sha");
    const Json* commit = present(object, "commit");
    if (!commit)
        throw TypeError(QStringLiteral("Missing required object \"commit\" in GitHub's answer"));
    requireObject(*commit, "\"commit\"");
    const Json* author = optionalObject(*commit, "author");
    const std::optional<QString> name = author ? optionalText(*author, "name") : std::nullopt;
    const std::optional<QString> date = author ? optionalText(*author, "date") : std::nullopt;
    return CommitsCompanion{
        .sha = sha,
        .repositoryId = repositoryId,
        .author = name.value_or(QStringLiteral("Unknown")),
        .message = optionalText(*commit, "message").value_or(QString()),
        .committedAt = instantOr(date),
    };
}

BranchesCompanion branchRow(const Json& object, const QString& repositoryId)
{
    requireObject(object, "a branch");
    const QString name = requiredText(object, "name");
    const Json* commit = optionalObject(object, "commit");
    return BranchesCompanion{
        .name = name,
        .repositoryId = repositoryId,
        .isDefault = false,
        .lastCommitSha = commit ? optionalText(*commit, "sha") : std::nullopt,
        .lastCommitAt = std::optional<qint64>(),
    };
}

PullRequestsCompanion pullRequestRow(const Json& object, const QString& repositoryId)
{
    requireObject(object, "a pull request");
    const qint64 number = requiredInteger(object, "number");
    const Json* user = optionalObject(object, "user");
    const std::optional<QString> login = user ? optionalText(*user, "login") : std::nullopt;
    const QString title = optionalText(object, "title").value_or(QString());
    const QString state = optionalText(object, "state").value_or(QStringLiteral("open"));
    const qint64 createdAt = instantOr(optionalText(object, "created_at"));
    const qint64 updatedAt = instantOr(optionalText(object, "updated_at"));
    return PullRequestsCompanion{
        .number = number,
        .repositoryId = repositoryId,
        .title = title,
        .state = state,
        .author = login.value_or(QStringLiteral("Unknown")),
        .createdAt = createdAt,
        .updatedAt = updatedAt,
        .additions = optionalInteger(object, "additions").value_or(0),
        .deletions = optionalInteger(object, "deletions").value_or(0),
    };
}

ContributorsCompanion contributorRow(const Json& object, const QString& repositoryId)
{
    requireObject(object, "a contributor");
    const QString login = requiredText(object, "login");
    return ContributorsCompanion{
        .login = login,
        .repositoryId = repositoryId,
        .contributions = optionalInteger(object, "contributions").value_or(0),
        .lastContributedAt = std::optional<qint64>(),
    };
}

RepositoriesCompanion repositoryRow(const Json& object, const Repository& stored)
{
    requireObject(object, "the repository");
    const qint64 githubId = requiredInteger(object, "id");
    const QString name = requiredText(object, "name");
    const QString fullName = requiredText(object, "full_name");
    const QString url = requiredText(object, "html_url");
    const QString defaultBranch = optionalText(object, "default_branch").value_or(QStringLiteral("main"));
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
