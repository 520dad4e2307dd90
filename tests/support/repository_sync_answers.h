#pragma once
// A stored repository row and GitHub's answers for syncing it, for tests that run a repository
// sync against the fake GitHub with answers looked up by request path.

#include "core/database/database.h"
#include "support/http/fake_http_server.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace kestrune::test {

// A repository row of `fullName` in the workspace, on branch "main", never parsed.
inline RepositoriesCompanion repositoryRow(const QString& workspaceId, const QString& id, const QString& fullName,
                                           const QString& status = QStringLiteral("pending"))
{
    return RepositoriesCompanion{.id = id,
                                 .workspaceId = workspaceId,
                                 .githubId = qint64(1),
                                 .name = fullName.section('/', -1),
                                 .fullName = fullName,
                                 .url = QString("https://github.com/") + fullName,
                                 .defaultBranch = QString("main"),
                                 .syncStatus = status,
                                 .lastParsedAt = std::optional<qint64>(),
                                 .rawMetadata = std::optional<QString>()};
}

// GitHub's five answers for one repository; `failing` names the path suffix that answers 500.
inline void serveRepositorySync(std::map<QByteArray, FakeResponse>& answers, const QString& fullName,
                                const QByteArray& failing = {})
{
    using Json = nlohmann::ordered_json;
    const QByteArray base = "/repos/" + fullName.toUtf8();
    const Json repository{{"id", 7},
                          {"name", fullName.section('/', -1).toStdString()},
                          {"full_name", fullName.toStdString()},
                          {"default_branch", "main"},
                          {"html_url", ("https://github.com/" + fullName).toStdString()}};
    answers[base] = FakeResponse::json(200, repository);
    answers[base + "/commits"] = FakeResponse::json(200, Json::array());
    answers[base + "/branches"] = FakeResponse::json(200, Json::parse(R"([{"name": "main"}])"));
    answers[base + "/pulls"] = FakeResponse::json(200, Json::array());
    answers[base + "/contributors"] = FakeResponse::json(200, Json::parse(R"([{"login": "ada", "contributions": 3}])"));
    if (!failing.isNull())
        answers[base + failing] = FakeResponse::json(500, Json{{"message", "Server Error"}});
}

}  // namespace kestrune::test
