// Named operations on workspaces, repositories, repository scores and insights.
#include "core/database/database.h"

namespace kestrune {

// The number handed back is what insertInto gives, not the workspace's id: ids are strings, as the
// lookup by id shows.
QCoro::Task<qint64> AppDatabase::insertWorkspace(WorkspacesCompanion companion)
{
    return insertInto(workspaces(), std::move(companion));
}

QCoro::Task<bool> AppDatabase::updateWorkspace(WorkspacesCompanion companion)
{
    return updateRow(workspaces(), std::move(companion));
}

// An id that matches no row gives an empty optional, so callers must test the result before using
// it.
QCoro::Task<std::optional<Workspace>> AppDatabase::getWorkspaceById(const QString& id)
{
    const auto& t = workspaces();
    return selectSingleOrNull(t, Query().where(t.id(), id));
}

// The empty Query sets neither a condition nor an order, so the stream covers the whole table and
// a listener that needs a fixed order has to sort the list itself.
Stream<std::vector<Workspace>> AppDatabase::watchAllWorkspaces()
{
    return watchRows(workspaces(), Query());
}

QCoro::Task<std::vector<Workspace>> AppDatabase::getAllWorkspaces()
{
    return selectRows(workspaces(), Query());
}

QCoro::Task<qint64> AppDatabase::insertRepository(RepositoriesCompanion companion)
{
    return insertInto(repositories(), std::move(companion));
}

QCoro::Task<bool> AppDatabase::updateRepository(RepositoriesCompanion companion)
{
    return updateRow(repositories(), std::move(companion));
}

QCoro::Task<std::optional<Repository>> AppDatabase::getRepositoryById(const QString& id)
{
    const auto& t = repositories();
    return selectSingleOrNull(t, Query().where(t.id(), id));
}

// Without an orderBy, SQLite promises no order for these rows; callers must not rely on the one
// they happen to see.
QCoro::Task<std::vector<Repository>> AppDatabase::getRepositoriesByWorkspace(const QString& workspaceId)
{
    const auto& t = repositories();
    return selectRows(t, Query().where(t.workspaceId(), workspaceId));
}

QCoro::Task<std::vector<Repository>> AppDatabase::getRepositoriesBySyncStatus(const QString& status)
{
    const auto& t = repositories();
    return selectRows(t, Query().where(t.syncStatus(), status));
}

Stream<std::vector<Repository>> AppDatabase::watchRepositoriesByWorkspace(const QString& workspaceId)
{
    const auto& t = repositories();
    return watchRows(t, Query().where(t.workspaceId(), workspaceId));
}

// Picks the same rows as watchRepositoriesByWorkspace but leaves rawMetadata out of the query, for
// lists that do not need it. Code that needs that column must use the other stream or
// getRepositoryById.
Stream<std::vector<Repository>> AppDatabase::watchRepositoryListByWorkspace(const QString& workspaceId)
{
    const auto& t = repositories();
    return watchRows(t, Query().where(t.workspaceId(), workspaceId).leaveOut(t.rawMetadata()));
}

QCoro::Task<std::vector<RepositoryScore>> AppDatabase::getScoresForRepository(const QString& repositoryId)
{
    const auto& t = repositoryScores();
    return selectRows(t, Query().where(t.repositoryId(), repositoryId));
}

QCoro::Task<qint64> AppDatabase::upsertRepositoryScore(RepositoryScoresCompanion companion)
{
    return upsertInto(repositoryScores(), std::move(companion));
}

QCoro::Task<qint64> AppDatabase::insertInsight(InsightsCompanion companion)
{
    return insertInto(insights(), std::move(companion));
}

namespace {
// Shared by the one-time read and the stream below, so both give the same insights in the same
// order. A row must belong to the workspace and have isDismissed at 0, the stored form of false.
// Rows of equal severity come in no fixed order, since nothing else is sorted on.
Query undismissedInsightsOf(const InsightsTable& t, const QString& workspaceId)
{
    return Query()
        .where(t.workspaceId(), workspaceId)
        .where(t.isDismissed(), qint64(0))
        .orderBy(t.severity(), SortOrder::Descending);
}
}  // namespace

QCoro::Task<std::vector<Insight>> AppDatabase::getInsightsByWorkspace(const QString& workspaceId)
{
    const auto& t = insights();
    return selectRows(t, undismissedInsightsOf(t, workspaceId));
}

Stream<std::vector<Insight>> AppDatabase::watchInsightsByWorkspace(const QString& workspaceId)
{
    const auto& t = insights();
    return watchRows(t, undismissedInsightsOf(t, workspaceId));
}

// Keeps the row and only flags it: with isDismissed no longer 0, the insight drops out of
// undismissedInsightsOf.
QCoro::Task<qint64> AppDatabase::dismissInsight(const QString& id)
{
    const auto& t = insights();
    // Only isDismissed is named here, and the filter on id alone limits the update to this one
    // insight.
    auto companion = InsightsCompanion{.isDismissed = true};
    return updateWhere(t, std::move(companion), Filter().equals(t.id(), id));
}

}  // namespace kestrune
