#pragma once
// Brings one repository of a workspace up to date from GitHub: its record, then the first page of
// commits, branches, open pull requests and contributors, each list written in one batch, with the
// repository's sync status kept in its row and every stage reported to the caller.

#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/sync/domain/sync_status.h"
#include "features/workspace/domain/workspace.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace kestrune {

class SyncService {
public:
    using ProgressCallback = std::function<void(const SyncProgress&)>;

    SyncService(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database);

    // The reason a sync stopped by interrupt() reports.
    static constexpr auto interruptedReason = "Sync interrupted";

    // Reports fetchingMetadata to fetchingContributors, then completed; or, once the sync began, a
    // single failed report with the error's text, after which the error is raised again. The failed
    // report comes before the status write: a failure shows also when the database cannot take that
    // write, whose own failure is only logged. Every report carries the id and name of `repository`
    // as given. A full name that is not exactly "owner/name" fails at once with "Exception: Invalid
    // repository name: ..." and touches nothing. What was written before a failure stays written.
    QCoro::Task<> syncRepository(RepositoryEntity repository, ProgressCallback onProgress);

    // Stops every sync of this service at its next step, for good (the application is closing):
    // the step under way lands whole, nothing more is written, the status stays "syncing" (read as
    // interrupted at the next start) and the failed report says "Sync interrupted".
    void interrupt() { *interrupted_ = true; }

private:
    // Each step holds its own references, so the service itself may go while a sync runs.
    static QCoro::Task<> _updateSyncStatus(std::shared_ptr<AppDatabase> database, QString repositoryId,
                                           SyncStatus status);
    static QCoro::Task<> _updateRepositoryMetadata(std::shared_ptr<AppDatabase> database, QString repositoryId,
                                                   nlohmann::ordered_json data);
    static QCoro::Task<> _syncCommits(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database,
                                      QString repositoryId, QString owner, QString name);
    static QCoro::Task<> _syncBranches(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database,
                                       QString repositoryId, QString owner, QString name);
    static QCoro::Task<> _syncPullRequests(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database,
                                           QString repositoryId, QString owner, QString name);
    static QCoro::Task<> _syncContributors(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database,
                                           QString repositoryId, QString owner, QString name);

    std::shared_ptr<GitHubClient> github_;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<bool> interrupted_ = std::make_shared<bool>(false);
};

// The one SyncService, over the GitHub client and the database object.
extern const Provider<std::shared_ptr<SyncService>> syncServiceProvider;

}  // namespace kestrune
