/*
 * Brings one repository's stored rows up to date from GitHub, in a fixed order: status, metadata,
 * commits, branches, pull requests, contributors, final status. Each list step fetches, builds all
 * its rows and only then writes, and what earlier steps wrote stays when a later one fails. A
 * failure ends the run, is reported and rethrown, except that a failure to fetch or store
 * contributors is only logged. The shared interrupted flag is tested between the steps and also
 * decides whether an error status is stored at the end.
 */
#include "features/sync/data/sync_service.h"

#include "features/sync/data/github_rows.h"
#include "platform/async/task.h"
#include "platform/base/app_exception.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/http/http_error.h"

#include <QStringList>

#include <exception>
#include <utility>
#include <variant>
#include <vector>

namespace kestrune {

namespace {

// GitHub's answer for the commits of a repository without any.
constexpr int kEmptyRepositoryStatus = 409;

// Every row of a list is built before anything is written, so one bad object leaves the table alone.
template <typename Companion, typename Build>
std::vector<Companion> rowsOf(const GitHubJsonList& list, const QString& repositoryId, Build build)
{
    // An empty list gives an empty vector, which the callers still hand to the database.
    std::vector<Companion> rows;
    rows.reserve(list.size());
    for (const nlohmann::ordered_json& object : list)
        rows.push_back(build(object, repositoryId));
    return rows;
}

// Whether writing `companion` over `stored` would leave the row as it is. Only a companion that
// gives every column is judged; a row's column map leaves out its nulls, which the companion names.
bool leavesRowAsIs(const RepositoriesCompanion& companion, const Repository& stored)
{
    const ColumnMap written = companion.toColumns();
    // A companion that leaves columns out cannot be compared as a whole, so it counts as a change
    // and gets written.
    if (written.size() != RepositoriesTable::tableInfo().columns().size())
        return false;
    const ColumnMap kept = stored.toColumns();
    std::size_t notNull = 0;
    for (const auto& [column, value] : written.entries()) {
        const SqlValue* was = kept.find(column);
        if (std::holds_alternative<std::monostate>(value)) {
            // A null in the companion matches only a column that the stored map leaves out; a
            // value found there would be erased by the write.
            if (was)
                return false;
            continue;
        }
        ++notNull;
        if (!was || *was != value)
            return false;
    }
    // Catches a stored value the loop never met. With ten columns of which two are null, notNull
    // ends at 8, and the stored map must hold 8 entries as well.
    return notNull == kept.size();
}

// The arguments are taken by value because the coroutine's frame has to own them across the await;
// references could dangle by the time it resumes.
QCoro::Task<GitHubJsonList> commitsOrNone(std::shared_ptr<GitHubClient> github, QString owner, QString name)
{
    try {
        co_return co_await github->getCommits(owner, name, github_rows::commitMembers);
    } catch (const HttpError& error) {
        // An error without a response, such as a lost connection, says nothing about the
        // repository and is passed on like any other status. Only the empty repository's answer
        // becomes an empty list, so the sync goes on to the branches.
        if (!error.response() || error.response()->status != kEmptyRepositoryStatus)
            throw;
    }
    co_return GitHubJsonList();
}

}  // namespace

SyncService::SyncService(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database)
    : github_(std::move(github)), database_(std::move(database))
{
}

QCoro::Task<> SyncService::syncRepository(RepositoryEntity repository, ProgressCallback onProgress)
{
    // These copies live in the coroutine's frame and keep the client and the database alive while
    // the sync is suspended, even if the service lets go of its own.
    std::shared_ptr<GitHubClient> github = github_;
    std::shared_ptr<AppDatabase> database = database_;
    const QString id = repository.id();
    const QString repositoryName = repository.name();
    // Captures by reference, which holds because the lambda and what it refers to share one
    // coroutine frame. The callback may be empty. Progress is told by stage alone, so current and
    // total stay 0.
    auto report = [&](SyncStage stage, std::optional<QString> error = std::nullopt) {
        if (onProgress)
            onProgress(SyncProgress({.repositoryId = id,
                                     .repositoryName = repositoryName,
                                     .stage = stage,
                                     .current = 0,
                                     .total = 0,
                                     .error = std::move(error)}));
    };

    // "octo/tools" gives two parts; "octo" gives one and "a/b/c" three, and both are refused. This
    // throws before the try block, so a bad name reaches the caller without a progress report or a
    // stored error status.
    const QStringList parts = repository.fullName().split(QLatin1Char('/'));
    if (parts.size() != 2)
        throw AppException(QStringLiteral("Invalid repository name: ") + repository.fullName());
    const QString owner = parts[0];
    const QString name = parts[1];

    // The sync holds the flag by shared pointer, so it can still read it after a suspension
    // whatever has become of the service.
    const std::shared_ptr<bool> interrupted = interrupted_;
    // Between steps: an interrupted sync writes nothing more.
    const auto goOn = [&interrupted] {
        // The throw lands in the outer handler below, so an interruption leaves by the same path
        // as a failure.
        if (*interrupted)
            throw AppException(QString::fromLatin1(interruptedReason));
    };

    std::exception_ptr failure;
    try {
        goOn();
        co_await _updateSyncStatus(database, id, SyncStatus::syncing);
        goOn();

        report(SyncStage::fetchingMetadata);
        nlohmann::ordered_json metadata = co_await github->getRepository(owner, name);
        goOn();
        // The row is read again after the status write above, and the rewritten row keeps its
        // stored status, so it stays marked as syncing.
        co_await _updateRepositoryMetadata(database, id, std::move(metadata));
        goOn();

        report(SyncStage::fetchingCommits);
        co_await _syncCommits(github, database, id, owner, name);
        goOn();

        report(SyncStage::fetchingBranches);
        co_await _syncBranches(github, database, id, owner, name);
        goOn();

        report(SyncStage::fetchingPullRequests);
        co_await _syncPullRequests(github, database, id, owner, name);
        goOn();

        report(SyncStage::fetchingContributors);
        // Contributors are the one step the sync can do without: the error is kept aside and the
        // repository still ends as synced.
        std::exception_ptr contributorsFailure;
        try {
            co_await _syncContributors(github, database, id, owner, name);
        } catch (...) {
            contributorsFailure = std::current_exception();
        }
        // Stands outside the inner try and before the log line. Inside, its exception would be
        // taken for a contributors failure; here, an interruption that broke the fetch ends the
        // sync and does not let it be marked as synced.
        goOn();
        if (contributorsFailure)
            log::console(QStringLiteral("Failed to fetch contributors: ") + async::describe(contributorsFailure));

        // Comes before the completed report, so a failed write of this status is reported as a
        // failure and completion is never announced for it.
        co_await _updateSyncStatus(database, id, SyncStatus::synced);
        report(SyncStage::completed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    // The failure shows at once, whether or not the status write below gets through: the disk may
    // be full or the file held by another program.
    if (*interrupted) {
        // Whatever error the interruption caused, the progress report gives the interruption as
        // the reason, while the caller receives the original exception. No status is written on
        // this path.
        report(SyncStage::failed, QString::fromLatin1(interruptedReason));
        std::rethrow_exception(failure);
    }
    report(SyncStage::failed, async::describe(failure));
    // A handler cannot await, so the failure is dealt with here.
    std::exception_ptr statusFailure;
    try {
        co_await _updateSyncStatus(database, id, SyncStatus::error);
    } catch (...) {
        statusFailure = std::current_exception();
    }
    // Only logged, so that the caller gets the failure that stopped the sync and not the one met
    // while recording it.
    if (statusFailure)
        log::console(QStringLiteral("Sync status of ") + repositoryName + QStringLiteral(" could not be stored: ")
                     + async::describe(statusFailure));
    std::rethrow_exception(failure);
}

QCoro::Task<> SyncService::_updateSyncStatus(std::shared_ptr<AppDatabase> database, QString repositoryId,
                                             SyncStatus status)
{
    // Read afresh for each status change, because the metadata step may have rewritten the row in
    // between. Writing from an older copy would bring back, say, a name from before a rename. If
    // the row is gone, there is nothing to mark and the call ends quietly.
    const std::optional<Repository> row = co_await database->getRepositoryById(repositoryId);
    if (!row)
        co_return;
    // The time moves only on success. A repository synced on Monday that fails on Tuesday gets the
    // error status but keeps Monday's time.
    const std::optional<qint64> lastParsedAt =
        status == SyncStatus::synced ? std::optional<qint64>(clock::now().toMSecsSinceEpoch()) : row->lastParsedAt;
    // Each column is filled from the row just read, so the update changes nothing but the status
    // and, on success, the time.
    RepositoriesCompanion companion{
        .id = row->id,
        .workspaceId = row->workspaceId,
        .githubId = row->githubId,
        .name = row->name,
        .fullName = row->fullName,
        .url = row->url,
        .defaultBranch = row->defaultBranch,
        .syncStatus = status.name(),
        .lastParsedAt = lastParsedAt,
        .rawMetadata = row->rawMetadata,
    };
    co_await database->updateRepository(std::move(companion));
}

QCoro::Task<> SyncService::_updateRepositoryMetadata(std::shared_ptr<AppDatabase> database, QString repositoryId,
                                                     nlohmann::ordered_json data)
{
    const std::optional<Repository> row = co_await database->getRepositoryById(repositoryId);
    if (!row)
        co_return;
    // Throws on a missing or mistyped value before anything is written, which leaves the stored
    // row untouched.
    RepositoriesCompanion companion = github_rows::repositoryRow(data, *row);
    // Mostly GitHub tells what the last sync stored. Written again, the same values would still
    // count as a change, and every watch of the repositories would read them all once more.
    if (leavesRowAsIs(companion, *row))
        co_return;
    co_await database->updateRepository(std::move(companion));
}

QCoro::Task<> SyncService::_syncCommits(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database,
                                        QString repositoryId, QString owner, QString name)
{
    // A repository without commits arrives here as an empty list. Commits go through an insert and
    // not, like branches and pull requests, through a replacement of the stored set.
    const GitHubJsonList list = co_await commitsOrNone(github, owner, name);
    std::vector<CommitsCompanion> rows = rowsOf<CommitsCompanion>(list, repositoryId, github_rows::commitRow);
    co_await database->insertCommits(std::move(rows));
}

QCoro::Task<> SyncService::_syncBranches(std::shared_ptr<GitHubClient> github, std::shared_ptr<AppDatabase> database,
                                         QString repositoryId, QString owner, QString name)
{
    // Fetching and building come before the replacement: if either throws, the stored branches are
    // left as they were.
    const GitHubJsonList list = co_await github->getBranches(owner, name, github_rows::branchMembers);
    std::vector<BranchesCompanion> rows = rowsOf<BranchesCompanion>(list, repositoryId, github_rows::branchRow);
    // The branches GitHub lists now replace the stored ones: a deleted branch does not linger.
    co_await database->replaceBranchesByRepository(repositoryId, std::move(rows));
}

QCoro::Task<> SyncService::_syncPullRequests(std::shared_ptr<GitHubClient> github,
                                             std::shared_ptr<AppDatabase> database, QString repositoryId, QString owner,
                                             QString name)
{
    // As with branches, an error in the fetch or in one row ends the step before the stored pull
    // requests are replaced.
    const GitHubJsonList list = co_await github->getPullRequests(owner, name, github_rows::pullRequestMembers);
    std::vector<PullRequestsCompanion> rows =
        rowsOf<PullRequestsCompanion>(list, repositoryId, github_rows::pullRequestRow);
    // Only open pull requests are listed; one closed or merged since must not count as open.
    co_await database->replacePullRequestsByRepository(repositoryId, std::move(rows));
}

QCoro::Task<> SyncService::_syncContributors(std::shared_ptr<GitHubClient> github,
                                             std::shared_ptr<AppDatabase> database, QString repositoryId, QString owner,
                                             QString name)
{
    const GitHubJsonList list = co_await github->getContributors(owner, name, github_rows::contributorMembers);
    std::vector<ContributorsCompanion> rows =
        rowsOf<ContributorsCompanion>(list, repositoryId, github_rows::contributorRow);
    // Reached only when every row could be built. An exception from here or above is caught by
    // syncRepository, which logs it and goes on.
    co_await database->insertContributors(std::move(rows));
}

}  // namespace kestrune

namespace kestrune {

// The service receives shared pointers from the two providers, and a sync under way holds its own
// copies, so neither object goes away beneath it.
const Provider<std::shared_ptr<SyncService>> syncServiceProvider{
    "syncServiceProvider", [](Ref& ref) {
        auto github = ref.watch(githubClientProvider);
        return std::make_shared<SyncService>(std::move(github), ref.watch(databaseProvider));
    }};

}  // namespace kestrune
