#pragma once
// Who worked on the issues and pull requests that milestones reference: reads an issue's timeline
// (and a pull request's reviews and commits) from GitHub, stores one activity per commit, comment
// and review, and aggregates the stored activities of a milestone's references into contributors.
// Holds the database, the GitHub client, the id source and the commit author cache.

#include "core/database/database.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_reads.h"
#include "features/planning/domain/contributor_info.h"
#include "features/planning/domain/issue_activity.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class IssueActivityService {
public:
    // The GitHub account behind a commit: login and avatar address, each possibly unknown.
    struct CommitAuthor {
        std::optional<QString> login;
        std::optional<QString> avatarUrl;
    };
    // Commit SHA to its author. Filled by the pull-request commit prefetch and by single-commit
    // lookups, shared by every call of the service and never cleared.
    using CommitAuthorCache = QHash<QString, CommitAuthor>;

    // `newId` gives the id of every new activity (a random version-4 UUID unless a test says
    // otherwise).
    IssueActivityService(std::shared_ptr<AppDatabase> database, std::shared_ptr<GitHubClient> github,
                         std::function<QString()> newId = defaultNewId());

    // Reads the issue, its timeline and, for a pull request, its commits and reviews; stores one
    // new activity per commit, comment and review in place of the reference's stored activities,
    // in one transaction, and returns them in that order. A failed issue, timeline or review
    // request, or an answer member of the wrong type, fails the call before anything is stored
    // (the stored activities stay). A review that shows up both in the timeline and in the review
    // list is kept once. With `reads` (one planning sync's), an issue already read for another
    // reference is not asked for again: its activities are stored anew for this reference.
    QCoro::Task<QList<IssueActivityEntity>> syncIssueActivities(qint64 issueNumber, QString issueReferenceId,
                                                                QString owner, QString repo,
                                                                std::shared_ptr<IssueReads> reads = nullptr);
    // The stored activities of one reference, newest first.
    QCoro::Task<QList<IssueActivityEntity>> getActivities(QString issueReferenceId);
    // One record per login over the activities of the references (read in the given order), the
    // most active first; equal totals keep the order in which the logins were first met. Activities
    // of "Unknown" are left out.
    QCoro::Task<QList<ContributorInfo>> getMilestoneContributors(QStringList issueReferenceIds);
    // The earliest activity date over the references; nothing when none has an activity.
    QCoro::Task<std::optional<QDateTime>> getMilestoneActualStartDate(QStringList issueReferenceIds);

    // What the cache holds now.
    const CommitAuthorCache& commitAuthorCache() const { return *cache_; }

private:
    static std::function<QString()> defaultNewId();

    // Every step holds its own references, so the service may be released while a call runs.
    static QCoro::Task<> _prefetchCommitAuthors(std::shared_ptr<GitHubClient> github,
                                                std::shared_ptr<CommitAuthorCache> cache, QString owner, QString repo,
                                                int number);
    static QCoro::Task<CommitAuthor> _resolveCommitAuthor(std::shared_ptr<GitHubClient> github,
                                                          std::shared_ptr<CommitAuthorCache> cache, QString owner,
                                                          QString repo, std::optional<QString> sha,
                                                          std::optional<QString> gitName);
    // Reads the issue's activities from GitHub, under the reference `issueReferenceId`.
    static QCoro::Task<QList<IssueActivityEntity>>
    _fetchActivities(std::shared_ptr<GitHubClient> github, std::shared_ptr<CommitAuthorCache> cache,
                     std::function<QString()> newId, std::shared_ptr<IssueReads> reads, int number,
                     QString issueReferenceId, QString owner, QString repo);
    static QCoro::Task<QList<IssueActivityEntity>> _readActivities(std::shared_ptr<AppDatabase> database,
                                                                   QStringList issueReferenceIds);

    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<GitHubClient> github_;
    std::function<QString()> newId_;
    std::shared_ptr<CommitAuthorCache> cache_;
};

}  // namespace kestrune
