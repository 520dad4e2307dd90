/*
 * Builds a contributor's record from activities and derives ratios and a role from its counters.
 * The first activity goes through fromActivity, and later ones through addActivity, which returns
 * a new record and leaves the old one unchanged. The role, the code ratio and the shadow test all
 * rest on totalActivity, so a new kind of activity has to be added there and in both builders.
 */
#include "features/planning/domain/contributor_info.h"

#include "features/planning/domain/planning_numbers.h"

namespace kestrune {

QString ContributorFteEstimate::ftePercent() const
{
    return QString::number(planning_numbers::percentRoundedHalfAway(fte())) + QLatin1Char('%');
}

qint64 ContributorInfo::totalActivity() const
{
    return commits() + comments() + reviews() + approvals() + changesRequested();
}

double ContributorInfo::codeRatio() const
{
    const qint64 total = totalActivity();
    // Without activity the ratio would be 0 / 0, so it is set to 0.0.
    if (total == 0)
        return 0.0;
    return static_cast<double>(commits()) / static_cast<double>(total);
}

ContributorRole ContributorInfo::role() const
{
    // The order of the tests matters: no activity, then no commits, then the share of commits.
    // With 10 activities, 5 commits make a builder, 2 a hybrid and 1 a reviewerOnly.
    if (totalActivity() == 0)
        return ContributorRole::inactive;
    if (commits() == 0) {
        // A review that asked for changes alone does not make a reviewer.
        return reviews() + approvals() >= 1 ? ContributorRole::reviewerOnly : ContributorRole::observer;
    }
    const double ratio = codeRatio();
    if (ratio >= 0.5)
        return ContributorRole::builder;
    if (ratio >= 0.2)
        return ContributorRole::hybrid;
    return ContributorRole::reviewerOnly;
}

bool ContributorInfo::isShadowCapacity() const
{
    return commits() == 0 && totalActivity() >= 1;
}

qint64 ContributorInfo::issueCount() const
{
    return issueReferenceIds().size();
}

ContributorInfo ContributorInfo::addActivity(const IssueActivityEntity& activity) const
{
    // Works on a copy of the ids, which is then moved into the new record.
    ReferenceIdSet references = issueReferenceIds();
    references.insert(activity.issueReferenceId());
    const QDateTime& date = activity.activityDate();
    const IssueActivityType type = activity.activityType();
    // The login and an avatar already present are kept; the activity's avatar only fills a gap.
    // Activities may arrive in any order, since both ends of the date range are compared
    // separately.
    return ContributorInfo({
        .login = login(),
        .avatarUrl = avatarUrl() ? avatarUrl() : activity.actorAvatarUrl(),
        .commits = commits() + (type == IssueActivityType::commit ? 1 : 0),
        .comments = comments() + (type == IssueActivityType::comment ? 1 : 0),
        .reviews = reviews() + (type == IssueActivityType::review ? 1 : 0),
        .approvals = approvals() + (type == IssueActivityType::approval ? 1 : 0),
        .changesRequested = changesRequested() + (type == IssueActivityType::changesRequested ? 1 : 0),
        .issueReferenceIds = std::move(references),
        .lastActivity = date > lastActivity() ? date : lastActivity(),
        .firstActivity = date < firstActivity() ? date : firstActivity(),
    });
}

ContributorInfo ContributorInfo::fromActivity(const IssueActivityEntity& activity)
{
    const IssueActivityType type = activity.activityType();
    return ContributorInfo({
        .login = activity.actorLogin(),
        .avatarUrl = activity.actorAvatarUrl(),
        .commits = type == IssueActivityType::commit ? 1 : 0,
        .comments = type == IssueActivityType::comment ? 1 : 0,
        .reviews = type == IssueActivityType::review ? 1 : 0,
        .approvals = type == IssueActivityType::approval ? 1 : 0,
        .changesRequested = type == IssueActivityType::changesRequested ? 1 : 0,
        .issueReferenceIds = ReferenceIdSet{activity.issueReferenceId()},
        .lastActivity = activity.activityDate(),
        .firstActivity = activity.activityDate(),
    });
}

}  // namespace kestrune
