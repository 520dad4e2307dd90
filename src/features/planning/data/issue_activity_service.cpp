/*
 * Turns GitHub's JSON about one issue or pull request into stored activity rows, and reads those
 * rows back to sum them up per contributor or find their earliest date. A sync runs from
 * syncIssueActivities into _fetchActivities, which collects Mapped values from timeline events and
 * reviews and gives them ids only at the end; the sync then writes them in one replacing call. The
 * commit author cache is the state that calls share: for a pull request it is filled before the
 * timeline is walked, so that commit events find their author there. Steps that suspend work on
 * copies of the shared pointers, not on the service.
 */
#include "features/planning/data/issue_activity_service.h"

#include "core/network/github_object_reader.h"
#include "core/network/json_kind.h"
#include "features/rows/entity_rows.g.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"
#include "platform/base/log.h"
#include "platform/records/errors.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrune {

namespace activity_json {
namespace {

using Json = nlohmann::ordered_json;

const QString kUnknownLogin = QStringLiteral("Unknown");
const QString kLogSource = QStringLiteral("IssueActivityService");
constexpr qsizetype kDetailsLength = 100;

const GitHubObjectReader reader(&jsonKind);

// An instant as stored: whole milliseconds, local time. A missing date or one that does not parse
// as ISO-8601 is now.
QDateTime activityDate(const std::optional<QString>& text)
{
    // A default-built QDateTime is invalid, so missing text and text that fails to parse meet in
    // the same test below.
    QDateTime parsed;
    if (text)
        parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = clock::now();
    // Rebuilding from epoch milliseconds drops the offset the text was written with but keeps the
    // instant: "2024-05-01T12:00:00Z" reads as 14:00 on a machine at UTC+2.
    return QDateTime::fromMSecsSinceEpoch(parsed.toMSecsSinceEpoch());
}

// The name a git author goes by when GitHub knows no account for them: the name the commit gives,
// else the name part of the address ("jane" of "jane@example.com"); nothing when both are empty,
// so that the activity stays with no one rather than with an empty name.
std::optional<QString> gitAuthorName(const Json& person)
{
    // The name is tested trimmed but returned as it was given, so " Jane " keeps its spaces while
    // "  " falls through to the address.
    const std::optional<QString> name = reader.optionalText(person, "name");
    if (name && !name->trimmed().isEmpty())
        return name;
    const std::optional<QString> email = reader.optionalText(person, "email");
    if (!email)
        return std::nullopt;
    // Section 0 is the whole text when there is no "@", so "jane" gives "jane"; "@example.com"
    // gives an empty part and therefore nothing.
    const QString local = email->section(QLatin1Char('@'), 0, 0).trimmed();
    if (local.isEmpty())
        return std::nullopt;
    return local;
}

// A commit SHA as GitHub writes it, full or abbreviated. Anything else never reaches a request path.
bool isCommitSha(const QString& sha)
{
    // The bounds are inclusive: "abc" is refused, "abcd" and a full 40-digit SHA pass.
    if (sha.size() < 4 || sha.size() > 40)
        return false;
    // Plain ASCII ranges are compared because QChar's own digit test also accepts digits of other
    // scripts. A slash, dot or question mark, which would change the request path, fails here.
    return std::all_of(sha.begin(), sha.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
}

// An activity before it gets its id and reference.
struct Mapped {
    // Each place that builds a Mapped sets the type itself, so this default only keeps the field
    // from being uninitialised. What details holds depends on the type: the cut body of a comment
    // or review, the SHA of a commit.
    IssueActivityType type = IssueActivityType::comment;
    QString login;
    std::optional<QString> avatarUrl;
    QDateTime date;
    std::optional<QString> details;
};

// `text` cut to its first 100 characters followed by "...", when longer; a surrogate pair is
// never split (the cut moves one unit earlier).
std::optional<QString> _truncate(const std::optional<QString>& text)
{
    // Lengths are counted in UTF-16 units. A text of exactly 100 comes back unchanged, while one
    // of 101 becomes 100 units plus the three dots.
    if (!text || text->size() <= kDetailsLength)
        return text;
    qsizetype cut = kDetailsLength;
    // Both positions exist, since the text is longer than the cut. With a pair at indexes 99 and
    // 100 the cut moves to 99 and the result has 102 units; otherwise half a character would be
    // stored.
    if (text->at(cut - 1).isHighSurrogate() && text->at(cut).isLowSurrogate())
        --cut;
    return text->left(cut) + QStringLiteral("...");
}

// A review, from the timeline's "reviewed" events and from the review list alike; nothing without
// a user.
std::optional<Mapped> mapReview(const Json& review)
{
    // A review without a user is dropped here, whereas one whose user has no login is kept under
    // the "Unknown" login.
    const Json* user = reader.optionalObject(review, "user");
    if (!user)
        return std::nullopt;
    // Upper-casing lets "approved" and "APPROVED" take the same branch, as the two sources need
    // not agree in case. A missing state becomes empty text and, like any state other than the two
    // tested, counts as a plain review.
    const QString state = reader.optionalText(review, "state").value_or(QString()).toUpper();
    Mapped mapped;
    if (state == QLatin1String("APPROVED"))
        mapped.type = IssueActivityType::approval;
    else if (state == QLatin1String("CHANGES_REQUESTED"))
        mapped.type = IssueActivityType::changesRequested;
    else
        mapped.type = IssueActivityType::review;
    mapped.login = reader.optionalText(*user, "login").value_or(kUnknownLogin);
    mapped.avatarUrl = reader.optionalText(*user, "avatar_url");
    // A review without a submission date is dated now by activityDate, so its date changes from
    // one sync to the next.
    mapped.date = activityDate(reader.optionalText(review, "submitted_at"));
    mapped.details = _truncate(reader.optionalText(review, "body"));
    return mapped;
}

// Maps a "commented" timeline event under the same rules as a review: nothing without a user,
// "Unknown" for a user without a login, the current time for a missing date and a body cut to its
// first 100 units. The caller skips an empty result, so such a comment leaves no activity.
std::optional<Mapped> mapComment(const Json& event)
{
    const Json* user = reader.optionalObject(event, "user");
    if (!user)
        return std::nullopt;
    Mapped mapped;
    mapped.type = IssueActivityType::comment;
    mapped.login = reader.optionalText(*user, "login").value_or(kUnknownLogin);
    mapped.avatarUrl = reader.optionalText(*user, "avatar_url");
    mapped.date = activityDate(reader.optionalText(event, "created_at"));
    mapped.details = _truncate(reader.optionalText(event, "body"));
    return mapped;
}

}  // namespace
}  // namespace activity_json

// The cache is created here and held by shared pointer, so that a running sync can go on filling
// it after the service itself is released.
IssueActivityService::IssueActivityService(std::shared_ptr<AppDatabase> database, std::shared_ptr<GitHubClient> github,
                                           std::function<QString()> newId)
    : database_(std::move(database)),
      github_(std::move(github)),
      newId_(std::move(newId)),
      cache_(std::make_shared<CommitAuthorCache>())
{
}

std::function<QString()> IssueActivityService::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

QCoro::Task<QList<IssueActivityEntity>> IssueActivityService::syncIssueActivities(qint64 issueNumber,
                                                                                  QString issueReferenceId,
                                                                                  QString owner, QString repo,
                                                                                  std::shared_ptr<IssueReads> reads)
{
    // Everything of the service is copied before the first suspension.
    std::shared_ptr<AppDatabase> database = database_;
    std::shared_ptr<GitHubClient> github = github_;
    std::shared_ptr<CommitAuthorCache> cache = cache_;
    std::function<QString()> newId = newId_;
    // The check comes before the narrowing cast: 2147483648 is refused instead of wrapping to a
    // negative number. As this is a coroutine, the caller meets the error when it awaits the task.
    if (!std::in_range<int>(issueNumber))
        throw ArgumentError(QStringLiteral("Issue number out of range: ") + QString::number(issueNumber));
    const int number = static_cast<int>(issueNumber);

    QList<IssueActivityEntity> activities;
    // The key has the form "owner/repo#12" and must come from IssueReads::key both here and when
    // the result is kept, or the second reference would never find it.
    const QString issueKey = IssueReads::key(owner, repo, number);
    // The pointer reaches into the hash inside reads and holds only until that hash changes. This
    // branch therefore finishes with it before the function next suspends.
    if (const IssueReads::Activities* known = reads ? reads->activities(issueKey) : nullptr) {
        // The failure is thrown again before any write, so this reference keeps its stored rows
        // just as the first one did.
        if (known->failure)
            std::rethrow_exception(known->failure);
        // The same activities for this reference, each a new one.
        for (const IssueActivityEntity& activity : known->activities)
            activities.append(activity.copyWith({.id = newId(), .issueReferenceId = issueReferenceId}));
    } else {
        // The exception is held instead of leaving at once, because it has to be recorded in reads
        // first. Later references to the same issue then fail with it and send no requests of
        // their own.
        std::exception_ptr failure;
        try {
            activities = co_await _fetchActivities(github, cache, newId, reads, number, issueReferenceId, owner, repo);
        } catch (...) {
            failure = std::current_exception();
        }
        // On failure the list recorded is still empty, and the branch above tests the failure
        // before it looks at the list. On success the entries carry the first reference's id,
        // which is why that branch replaces it.
        if (reads)
            reads->keepActivities(issueKey, {activities, failure});
        if (failure)
            std::rethrow_exception(failure);
    }

    // The rows are built from a list that is kept, since the same entities are returned after the
    // write. An empty list goes through the same call, so an issue without activities is also
    // written as such.
    std::vector<IssueActivitiesCompanion> companions;
    companions.reserve(static_cast<std::size_t>(activities.size()));
    for (const IssueActivityEntity& activity : activities)
        companions.push_back(toIssueActivitiesCompanion(activity));
    // The fresh activities take the place of the ones stored for the reference, in one step: a
    // sync cut off before this point keeps the earlier ones.
    co_await database->replaceIssueActivitiesByReference(issueReferenceId, std::move(companions));
    co_return activities;
}

QCoro::Task<QList<IssueActivityEntity>>
IssueActivityService::_fetchActivities(std::shared_ptr<GitHubClient> github, std::shared_ptr<CommitAuthorCache> cache,
                                       std::function<QString()> newId, std::shared_ptr<IssueReads> reads, int number,
                                       QString issueReferenceId, QString owner, QString repo)
{
    // The requests follow a fixed order: issue, commits, timeline, reviews. The first tells
    // whether the second and fourth are needed, and the commits must come before the timeline that
    // uses their authors.
    activity_json::Json issue;
    if (reads)
        issue = co_await reads->issue(owner, repo, number);
    else
        issue = co_await github->getIssue(owner, repo, number);
    // GitHub puts this member only on issues that are pull requests. IssueReads cuts the issue
    // down to a few members, so "pull_request" has to stay among those it keeps.
    const activity_json::Json* pullRequest = activity_json::reader.present(issue, "pull_request");
    const bool isPullRequest = pullRequest != nullptr;
    // One listing can answer for many commits, where the timeline loop would otherwise ask for
    // each one separately. It is awaited to its end so that the cache is filled before the first
    // lookup.
    if (isPullRequest)
        co_await _prefetchCommitAuthors(github, cache, owner, repo, number);

    // Filled in timeline order, followed by the reviews that only the review list has; the
    // returned list keeps this order.
    std::vector<activity_json::Mapped> kept;
    // A review reaches us twice, as a timeline event and in the review list; one activity per id.
    QSet<qint64> reviewIds;
    // The lambda refers to locals of this coroutine by reference, so it must be called directly
    // from here and not be stored anywhere that outlives the call.
    const auto keepReview = [&](const activity_json::Json& review) {
        // Mapping comes before the id is noted, so a copy without a user does not block a later
        // copy of the same review that has one.
        std::optional<activity_json::Mapped> mapped = activity_json::mapReview(review);
        if (!mapped)
            return;
        // A review without an id cannot be matched and is kept each time it appears. With ids 7, 8
        // in the timeline and 7, 8, 9 in the list, only 9 is added from the list.
        const std::optional<qint64> id = activity_json::reader.optionalInteger(review, "id");
        if (id) {
            if (reviewIds.contains(*id))
                return;
            reviewIds.insert(*id);
        }
        kept.push_back(std::move(*mapped));
    };

    const GitHubJsonList timeline = co_await github->getIssueTimeline(owner, repo, number);
    for (const activity_json::Json& event : timeline) {
        activity_json::reader.requireObject(event, "a timeline event");
        const std::optional<QString> kind = activity_json::reader.optionalText(event, "event");
        // Events without a kind are skipped, and so are kinds that no branch below names, such as
        // "labeled".
        if (!kind)
            continue;
        if (*kind == QLatin1String("committed")) {
            // These are git identities with name, address and date, not GitHub accounts; the
            // account has to be found through the SHA.
            const activity_json::Json* author = activity_json::reader.optionalObject(event, "author");
            const activity_json::Json* committer = activity_json::reader.optionalObject(event, "committer");
            // The name lookup below dereferences committer when author is null, so at least one of
            // the two must exist from here on.
            if (!author && !committer)
                continue;
            const std::optional<QString> sha = activity_json::reader.optionalText(event, "sha");
            const std::optional<QString> gitName = activity_json::gitAuthorName(author ? *author : *committer);
            // Only the committer's date is used. An event that has just an author passes no date
            // on, and activityDate then gives the current time.
            const std::optional<QString> date =
                committer ? activity_json::reader.optionalText(*committer, "date") : std::nullopt;
            // Awaited one commit at a time, so a SHA cached by one step is already there for the
            // next.
            const CommitAuthor resolved = co_await _resolveCommitAuthor(github, cache, owner, repo, sha, gitName);
            activity_json::Mapped mapped;
            mapped.type = IssueActivityType::commit;
            // The account's login wins, then the git name, then "Unknown". A commit by "Jane Doe"
            // whose account is "jdoe" is stored under "jdoe", and so counts with that account's
            // comments and reviews.
            mapped.login = resolved.login.value_or(gitName.value_or(activity_json::kUnknownLogin));
            mapped.avatarUrl = resolved.avatarUrl;
            mapped.date = activity_json::activityDate(date);
            mapped.details = sha;
            kept.push_back(std::move(mapped));
        } else if (*kind == QLatin1String("commented")) {
            if (std::optional<activity_json::Mapped> mapped = activity_json::mapComment(event))
                kept.push_back(std::move(*mapped));
        } else if (*kind == QLatin1String("reviewed")) {
            keepReview(event);
        }
    }

    if (isPullRequest) {
        // Read after the timeline, so when both hold a review the timeline's copy is the one kept.
        const GitHubJsonList reviews = co_await github->getPullRequestReviews(owner, repo, number);
        for (const activity_json::Json& review : reviews)
            keepReview(activity_json::reader.requireObject(review, "a review"));
    }

    QList<IssueActivityEntity> activities;
    activities.reserve(static_cast<qsizetype>(kept.size()));
    for (activity_json::Mapped& mapped : kept) {
        // Ids are drawn only now, when each request has succeeded and duplicates are gone. The
        // strings are moved out of kept, which must not be read after this loop.
        IssueActivityEntity activity({
            .id = newId(),
            .issueReferenceId = issueReferenceId,
            .activityType = mapped.type,
            .actorLogin = std::move(mapped.login),
            .actorAvatarUrl = std::move(mapped.avatarUrl),
            .activityDate = mapped.date,
            .details = std::move(mapped.details),
        });
        activities.append(std::move(activity));
    }
    co_return activities;
}

QCoro::Task<> IssueActivityService::_prefetchCommitAuthors(std::shared_ptr<GitHubClient> github,
                                                           std::shared_ptr<CommitAuthorCache> cache, QString owner,
                                                           QString repo, int number)
{
    // The prefetch only saves requests, so a standard exception ends it without failing the sync.
    try {
        const GitHubJsonList commits = co_await github->getPullRequestCommits(owner, repo, number);
        for (const activity_json::Json& commit : commits) {
            activity_json::reader.requireObject(commit, "a pull request commit");
            const std::optional<QString> sha = activity_json::reader.optionalText(commit, "sha");
            const activity_json::Json* author = activity_json::reader.optionalObject(commit, "author");
            // A commit without an account object is not cached. _resolveCommitAuthor then asks for
            // it separately and falls back to the git name.
            if (!sha || !author)
                continue;
            // Inserting replaces an entry with the same SHA, so each sync of the pull request
            // brings the cached login and avatar up to date.
            cache->insert(*sha, CommitAuthor{activity_json::reader.optionalText(*author, "login"),
                                             activity_json::reader.optionalText(*author, "avatar_url")});
        }
    } catch (const std::exception&) {
        // Without the prefetch each commit is looked up on its own; what was cached stays.
        log::diagnostic(QStringLiteral("Commit author prefetch of pull request %1 ended: %2")
                            .arg(number)
                            .arg(async::describe(std::current_exception())),
                        activity_json::kLogSource);
    }
}

QCoro::Task<IssueActivityService::CommitAuthor>
IssueActivityService::_resolveCommitAuthor(std::shared_ptr<GitHubClient> github,
                                           std::shared_ptr<CommitAuthorCache> cache, QString owner, QString repo,
                                           std::optional<QString> sha, std::optional<QString> gitName)
{
    // The fallback for every path that finds no account: the git name stands in as login, without
    // an avatar. It may itself be empty, in which case the caller ends at "Unknown".
    const CommitAuthor byGitName{gitName, std::nullopt};
    if (!sha)
        co_return byGitName;
    // The cache is asked before the SHA is checked, since a hit builds no request path. The entry
    // is returned by copy, so later changes to the hash cannot affect it.
    if (const auto it = cache->constFind(*sha); it != cache->constEnd())
        co_return *it;
    // The SHA becomes part of the request, so text of any other form stops here with the git name.
    if (!activity_json::isCommitSha(*sha))
        co_return byGitName;
    try {
        const std::optional<activity_json::Json> commit = co_await github->getCommit(owner, repo, *sha);
        if (commit && commit->is_object()) {
            const auto account = commit->find("author");
            // The top-level "author" is the GitHub account and may be null when GitHub knows none
            // for the commit. Such an answer is not cached and ends at the fallback below.
            if (account != commit->end() && account->is_object()) {
                const CommitAuthor author{activity_json::reader.optionalText(*account, "login"),
                                          activity_json::reader.optionalText(*account, "avatar_url")};
                cache->insert(*sha, author);
                co_return author;
            }
        }
    } catch (const std::exception&) {
        // A failed lookup costs this commit its account but not the sync its result; control goes
        // on to the fallback.
        log::diagnostic(QStringLiteral("Commit author lookup of %1 failed: %2")
                            .arg(*sha, async::describe(std::current_exception())),
                        activity_json::kLogSource);
    }
    // Not cached: the next sync asks GitHub again.
    co_return byGitName;
}

QCoro::Task<QList<IssueActivityEntity>> IssueActivityService::getActivities(QString issueReferenceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<IssueActivity> rows = co_await database->getIssueActivitiesByReference(issueReferenceId);
    QList<IssueActivityEntity> activities;
    activities.reserve(static_cast<qsizetype>(rows.size()));
    for (const IssueActivity& row : rows)
        activities.append(toIssueActivityEntity(row));
    co_return activities;
}

QCoro::Task<QList<IssueActivityEntity>> IssueActivityService::_readActivities(std::shared_ptr<AppDatabase> database,
                                                                              QStringList issueReferenceIds)
{
    // One query per reference, in the order given, which fixes the order in which logins are first
    // met. An id listed twice is read twice, and its activities then count twice for the
    // contributors.
    QList<IssueActivityEntity> all;
    for (const QString& id : issueReferenceIds) {
        const std::vector<IssueActivity> rows = co_await database->getIssueActivitiesByReference(id);
        for (const IssueActivity& row : rows)
            all.append(toIssueActivityEntity(row));
    }
    co_return all;
}

QCoro::Task<QList<ContributorInfo>> IssueActivityService::getMilestoneContributors(QStringList issueReferenceIds)
{
    std::shared_ptr<AppDatabase> database = database_;
    const QList<IssueActivityEntity> activities = co_await _readActivities(database, std::move(issueReferenceIds));
    QList<ContributorInfo> contributors;
    // Holds positions in contributors, not pointers, because appending may move the list's
    // elements.
    QHash<QString, qsizetype> byLogin;
    for (const IssueActivityEntity& activity : activities) {
        // An empty login (stored before authors without a name were given one) is no one either.
        if (activity.actorLogin() == activity_json::kUnknownLogin || activity.actorLogin().trimmed().isEmpty())
            continue;
        const auto it = byLogin.constFind(activity.actorLogin());
        // The size taken before the append is the index the new record will get: 0 for the first
        // login, 1 for the second. Swapping the two steps would make each index one too high.
        if (it == byLogin.constEnd()) {
            byLogin.insert(activity.actorLogin(), contributors.size());
            contributors.append(ContributorInfo::fromActivity(activity));
        } else {
            contributors[*it] = contributors[*it].addActivity(activity);
        }
    }
    // Sorting must wait until the loop is done, since it invalidates the positions in byLogin.
    // With totals ann 2, bob 5, cy 2 the result is bob, ann, cy.
    std::stable_sort(contributors.begin(), contributors.end(), [](const ContributorInfo& a, const ContributorInfo& b) {
        return a.totalActivity() > b.totalActivity();
    });
    co_return contributors;
}

QCoro::Task<std::optional<QDateTime>> IssueActivityService::getMilestoneActualStartDate(QStringList issueReferenceIds)
{
    std::shared_ptr<AppDatabase> database = database_;
    const QList<IssueActivityEntity> activities = co_await _readActivities(database, std::move(issueReferenceIds));
    std::optional<QDateTime> earliest;
    for (const IssueActivityEntity& activity : activities) {
        // The first activity fills the empty value, and later ones replace it only when strictly
        // earlier. Activities of "Unknown" count here, unlike in the contributor list.
        if (!earliest || activity.activityDate() < *earliest)
            earliest = activity.activityDate();
    }
    co_return earliest;
}

}  // namespace kestrune
