// Named operations on what the repository sync keeps from GitHub: commits, branches, pull requests
// and contributors. The batch writes are upserts on each table's key.
#include "core/database/database.h"

namespace kestrune {

namespace {
// Only the newest commits of a repository are ever read.
constexpr int kCommitReadLimit = 100;
}  // namespace

// Commits already stored but absent from the batch stay, so a sync may pass only the new ones.
QCoro::Task<> AppDatabase::insertCommits(std::vector<CommitsCompanion> companions)
{
    return upsertAll(commits(), std::move(companions));
}

// Of 250 stored commits this returns the 100 newest, so the size of the result is no count of the
// repository's commits. The filter and the order match the index that database.cpp creates on
// repository_id and committed_at; changing either can bring back a scan and a sort.
QCoro::Task<std::vector<Commit>> AppDatabase::getCommitsByRepository(const QString& repositoryId)
{
    const auto& t = commits();
    return selectRows(t, Query()
                             .where(t.repositoryId(), repositoryId)
                             .orderBy(t.committedAt(), SortOrder::Descending)
                             .limit(kCommitReadLimit));
}

// A branch that is gone from GitHub stays stored after this; replaceBranchesByRepository is the
// call for a complete list.
QCoro::Task<> AppDatabase::insertBranches(std::vector<BranchesCompanion> companions)
{
    return upsertAll(branches(), std::move(companions));
}

// No order is asked for, so callers must not rely on one.
QCoro::Task<std::vector<Branche>> AppDatabase::getBranchesByRepository(const QString& repositoryId)
{
    const auto& t = branches();
    return selectRows(t, Query().where(t.repositoryId(), repositoryId));
}

QCoro::Task<> AppDatabase::insertPullRequests(std::vector<PullRequestsCompanion> companions)
{
    return upsertAll(pullRequests(), std::move(companions));
}

QCoro::Task<std::vector<PullRequest>> AppDatabase::getPullRequestsByRepository(const QString& repositoryId)
{
    const auto& t = pullRequests();
    return selectRows(t, Query().where(t.repositoryId(), repositoryId));
}

// The filter confines the replacement to one repository. Nothing here checks that the companions
// carry the same repositoryId, so the caller must see to it.
QCoro::Task<> AppDatabase::replaceBranchesByRepository(const QString& repositoryId,
                                                       std::vector<BranchesCompanion> companions)
{
    const auto& t = branches();
    return replaceWhere(t, Filter().equals(t.repositoryId(), repositoryId), std::move(companions));
}

// Needs the repository's full list of pull requests, since the list stands in for all its stored
// rows; insertPullRequests suits a partial one.
QCoro::Task<> AppDatabase::replacePullRequestsByRepository(const QString& repositoryId,
                                                           std::vector<PullRequestsCompanion> companions)
{
    const auto& t = pullRequests();
    return replaceWhere(t, Filter().equals(t.repositoryId(), repositoryId), std::move(companions));
}

QCoro::Task<> AppDatabase::insertContributors(std::vector<ContributorsCompanion> companions)
{
    return upsertAll(contributors(), std::move(companions));
}

// The contributor with the most contributions comes first. Unlike the commits, the list has no
// limit.
QCoro::Task<std::vector<Contributor>> AppDatabase::getContributorsByRepository(const QString& repositoryId)
{
    const auto& t = contributors();
    return selectRows(t,
                      Query().where(t.repositoryId(), repositoryId).orderBy(t.contributions(), SortOrder::Descending));
}

}  // namespace kestrune
