#pragma once
// The repository sync as the application wires it, signed in, with GitHub played by a loopback fake
// server, the keychain by an in-memory store and the database by a file in a temporary data
// folder. Every test checks that no console line carried the token.

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "features/sync/data/sync_service.h"
#include "platform/async/task.h"
#include "support/log_capture.h"
#include "support/signed_in_github_test.h"
#include "support/workspace_builders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune::test {

using Json = nlohmann::ordered_json;

inline const QString syncToken = QStringLiteral("ghp_SyncSecretToken0123456789abcdef");

// The stage, id, name and error of one report, in one printable line.
inline std::string reportLine(const SyncProgress& p)
{
    std::string line =
        p.stage().name().toStdString() + " " + p.repositoryId().toStdString() + " " + p.repositoryName().toStdString();
    if (p.current() != 0 || p.total() != 0)
        line += " counts " + std::to_string(p.current()) + "/" + std::to_string(p.total());
    if (p.error())
        line += " error: " + p.error()->toStdString();
    return line;
}

class SyncTest : public SignedInGitHubTest {
protected:
    SyncTest() : SignedInGitHubTest(syncToken) {}

    // A stored repository row, as the workspace setup leaves it.
    void storeRepository(const QString& id, const QString& fullName, const QString& status = "pending",
                         std::optional<qint64> lastParsedAt = std::nullopt)
    {
        RepositoriesCompanion row{.id = id,
                                  .workspaceId = QString("w1"),
                                  .githubId = qint64(1),
                                  .name = fullName.section('/', -1),
                                  .fullName = fullName,
                                  .url = QString("https://github.com/") + fullName,
                                  .defaultBranch = QString("main"),
                                  .syncStatus = status,
                                  .lastParsedAt = lastParsedAt,
                                  .rawMetadata = std::optional<QString>("{old: metadata}")};
        async::waitFor(database->insertRepository(std::move(row)));
    }

    // A repository to sync, not yet synced.
    static RepositoryEntity entity(const QString& id, const QString& name, const QString& fullName)
    {
        return repositoryWith({
            .id = id,
            .name = name,
            .fullName = fullName,
            .url = "https://github.com/" + fullName,
            .syncStatus = SyncStatus::pending,
        });
    }

    // Answers for the five requests of one repository; each request of a path gets the answer set
    // for it at that moment.
    void serve(const QString& fullName, const Json& repository, const Json& commits, const Json& branches,
               const Json& pulls, const Json& contributors)
    {
        const QByteArray base = "/repos/" + fullName.toUtf8();
        answers[base] = FakeResponse::json(200, repository);
        answers[base + "/commits"] = FakeResponse::json(200, commits);
        answers[base + "/branches"] = FakeResponse::json(200, branches);
        answers[base + "/pulls"] = FakeResponse::json(200, pulls);
        answers[base + "/contributors"] = FakeResponse::json(200, contributors);
    }

    // Runs one sync; the reports go to `reports`, a failure is rethrown.
    void sync(const RepositoryEntity& repository)
    {
        std::shared_ptr<SyncService> service = container.read(syncServiceProvider);
        async::waitFor(
            service->syncRepository(repository, [this](const SyncProgress& p) { reports.push_back(reportLine(p)); }));
    }

    // The text of the failure of one sync ("" when it succeeded).
    std::string syncFailure(const RepositoryEntity& repository)
    {
        try {
            sync(repository);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    Repository row(const QString& id)
    {
        std::optional<Repository> found = async::waitFor(database->getRepositoryById(id));
        if (!found)
            throw std::runtime_error("no repository row " + id.toStdString());
        return *found;
    }

    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;
        for (const RecordedRequest& r : github.requests()) {
            std::string line = r.method.toStdString() + " " + r.path.toStdString();
            if (!r.rawQuery.isEmpty())
                line += "?" + r.rawQuery.toStdString();
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> reports;
};

}  // namespace kestrune::test
