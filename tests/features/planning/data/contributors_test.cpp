// Contributors aggregated from stored activities: the order, what is counted, the roles, the actual
// start date, the provider of a milestone's contributors, and the activities that go when a
// milestone's references are replaced.
#include "activity_fixture.h"

#include "core/database/errors.h"
#include "features/planning/data/planning_data_repository.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/milestone_builders.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The kind is passed as plain text, so the strings in these tests have to match the stored
// spelling, such as "changesRequested". The time goes in as milliseconds since the epoch, and a
// row made without an avatar carries none.
IssueActivitiesCompanion activityRow(const QString& id, const QString& reference, const QString& type,
                                     const QString& login, const QDateTime& at,
                                     std::optional<QString> avatar = std::nullopt)
{
    return IssueActivitiesCompanion{.id = id,
                                    .issueReferenceId = reference,
                                    .activityType = type,
                                    .actorLogin = login,
                                    .actorAvatarUrl = avatar,
                                    .activityDate = at.toMSecsSinceEpoch()};
}

// The five counts are plain integers in a row, so two swapped arguments would still compile: the
// order is commits, comments, reviews, approvals, changes requested. Login, reference and both
// dates are fixed, which leaves the counts as the sole difference between two results.
ContributorInfo contributor(qint64 commits, qint64 comments, qint64 reviews, qint64 approvals, qint64 changes)
{
    const QDateTime at = localTime(2024, 3, 4, 10);
    return ContributorInfo({.login = "x",
                            .commits = commits,
                            .comments = comments,
                            .reviews = reviews,
                            .approvals = approvals,
                            .changesRequested = changes,
                            .issueReferenceIds = ReferenceIdSet{"r1"},
                            .lastActivity = at,
                            .firstActivity = at});
}

IssueReferenceEntity reference(const QString& id, IssueReferenceSection section)
{
    return issueReferenceWith({.id = id, .section = section});
}

}  // namespace

TEST_F(ActivityTest, ContributorsAreCountedPerLoginMostActiveFirstWithoutUnknown)
{
    // The rows are deliberately not in time order, and alice has one row under each of two
    // references. Erin's r3 lies outside the query below, so her absence shows that the reference
    // ids filter the result.
    const QDateTime t0 = localTime(2024, 3, 4, 9);
    async::waitFor(database->upsertIssueActivities({
        activityRow("1", "r1", "commit", "alice", t0.addSecs(3600)),
        activityRow("2", "r1", "comment", "bob", t0.addSecs(7200), QString("https://a/bob")),
        activityRow("3", "r1", "commit", "Unknown", t0),
        activityRow("4", "r2", "commit", "alice", t0.addSecs(-3600), QString("https://a/alice")),
        activityRow("5", "r2", "approval", "carol", t0.addSecs(60)),
        activityRow("6", "r2", "changesRequested", "carol", t0.addSecs(120)),
        activityRow("7", "r2", "review", "dave", t0.addSecs(30)),
        activityRow("8", "r3", "comment", "erin", t0),
        // A git author stored without a name is no one, as "Unknown" is.
        activityRow("9", "r2", "commit", "", t0.addSecs(10)),
    }));
    auto service = makeService();

    // The order of the ids matters because ties keep the order met. Walking r1 newest first meets
    // bob and then alice; r2 adds carol and dave. With totals 1, 2, 2 and 1, a sort by total that
    // keeps ties in place gives alice, carol, bob, dave.
    const QList<ContributorInfo> contributors = async::waitFor(service->getMilestoneContributors({"r1", "r2"}));
    QStringList order;
    for (const ContributorInfo& c : contributors)
        order << c.login();
    // alice 2 and carol 2 first in the order they were met (r1 newest first, then r2), then bob and
    // dave with 1 each, also as met.
    EXPECT_EQ(order, QStringList({"alice", "carol", "bob", "dave"}));
    // One entry merges alice's rows from both references. Her newer row in r1 has no avatar, so
    // the picture comes from the older one in r2, and the two dates span from an hour before t0 to
    // an hour after it.
    EXPECT_EQ(contributors[0], ContributorInfo({.login = "alice",
                                                .avatarUrl = QString("https://a/alice"),
                                                .commits = 2,
                                                .comments = 0,
                                                .reviews = 0,
                                                .approvals = 0,
                                                .changesRequested = 0,
                                                .issueReferenceIds = ReferenceIdSet{"r1", "r2"},
                                                .lastActivity = t0.addSecs(3600),
                                                .firstActivity = t0.addSecs(-3600)}));
    EXPECT_EQ(contributors[0].issueCount(), 2);
    // An approval and a request for changes go into separate counters, yet both count towards the
    // total of 2 that ranks carol level with alice.
    EXPECT_EQ(contributors[1].approvals(), 1);
    EXPECT_EQ(contributors[1].changesRequested(), 1);
    EXPECT_EQ(contributors[1].role(), ContributorRole::reviewerOnly);

    // The actual start is the earliest activity, "Unknown" included.
    EXPECT_EQ(async::waitFor(service->getMilestoneActualStartDate({"r1", "r2"})), t0.addSecs(-3600));
    EXPECT_EQ(async::waitFor(service->getMilestoneActualStartDate({"r3"})), t0);
    // No ids and an id without activities are both ordinary input: the list comes back empty and
    // the start date absent, with no exception.
    EXPECT_TRUE(async::waitFor(service->getMilestoneContributors({})).isEmpty());
    EXPECT_EQ(async::waitFor(service->getMilestoneActualStartDate({})), std::nullopt);
    EXPECT_EQ(async::waitFor(service->getMilestoneActualStartDate({"none"})), std::nullopt);
}

TEST(ContributorRoles, FollowTheCountsInOrder)
{
    struct Case {
        const char* name;
        ContributorInfo info;
        ContributorRole role;
        bool shadow;
    };
    // The ratio is commits divided by total activity. One commit and one review give 1/2, a
    // builder; one commit and four comments give 1/5, still a hybrid; one commit and five comments
    // give 1/6, which falls below that limit to reviewerOnly. Shadow capacity holds in the rows
    // that have activity but no commit.
    const Case cases[] = {
        {"nothing", contributor(0, 0, 0, 0, 0), ContributorRole::inactive, false},
        {"only changes requested", contributor(0, 0, 0, 0, 2), ContributorRole::observer, true},
        {"only comments", contributor(0, 3, 0, 0, 0), ContributorRole::observer, true},
        {"one approval", contributor(0, 0, 0, 1, 0), ContributorRole::reviewerOnly, true},
        {"one review", contributor(0, 0, 1, 0, 0), ContributorRole::reviewerOnly, true},
        {"commit and review, ratio 0.5", contributor(1, 0, 1, 0, 0), ContributorRole::builder, false},
        {"commit and four comments, ratio 0.2", contributor(1, 4, 0, 0, 0), ContributorRole::hybrid, false},
        {"commit and five comments", contributor(1, 5, 0, 0, 0), ContributorRole::reviewerOnly, false},
    };
    for (const Case& c : cases) {
        // The case name is added to the failure message, since both checks run for the whole table
        // from the same two lines.
        EXPECT_EQ(c.info.role(), c.role) << c.name;
        EXPECT_EQ(c.info.isShadowCapacity(), c.shadow) << c.name;
    }
    EXPECT_DOUBLE_EQ(contributor(1, 4, 0, 0, 0).codeRatio(), 0.2);
    // With no activity the total is zero, so the ratio has to be answered as 0.0 without dividing;
    // 0.0 / 0.0 would be NaN and would fail this comparison.
    EXPECT_DOUBLE_EQ(contributor(0, 0, 0, 0, 0).codeRatio(), 0.0);
}

TEST(ContributorRecord, AddActivityCountsItsKindWidensTheDatesAndKeepsTheFirstAvatar)
{
    const QDateTime at = localTime(2024, 3, 4, 10);
    // Offsets are seconds relative to one base time, so the activities can be added out of time
    // order. The id and login stay the same, leaving kind, reference, time and avatar to vary.
    const auto activity = [&](IssueActivityType type, const QString& reference, qint64 offsetSecs,
                              std::optional<QString> avatar) {
        return IssueActivityEntity({.id = "a",
                                    .issueReferenceId = reference,
                                    .activityType = type,
                                    .actorLogin = "ada",
                                    .actorAvatarUrl = avatar,
                                    .activityDate = at.addSecs(offsetSecs)});
    };
    // The record starts from a comment that has no avatar, which leaves the place open for the
    // first picture that a later activity brings.
    ContributorInfo info = ContributorInfo::fromActivity(activity(IssueActivityType::comment, "r1", 0, std::nullopt));
    info = info.addActivity(activity(IssueActivityType::commit, "r2", 60, QString("first")));
    // This activity is older than the two before it and repeats r1. It must move the first date
    // back to -60 seconds, leave the last date at +60, keep the avatar "first", and not raise the
    // issue count above 2, because the reference ids form a set.
    info = info.addActivity(activity(IssueActivityType::approval, "r1", -60, QString("second")));
    EXPECT_EQ(info.avatarUrl(), QString("first"));
    EXPECT_EQ(info.comments(), 1);
    EXPECT_EQ(info.commits(), 1);
    EXPECT_EQ(info.approvals(), 1);
    EXPECT_EQ(info.issueCount(), 2);
    EXPECT_EQ(info.firstActivity(), at.addSecs(-60));
    EXPECT_EQ(info.lastActivity(), at.addSecs(60));
    EXPECT_EQ(info.totalActivity(), 3);
}

TEST_F(ActivityTest, TheMilestoneContributorsProviderReadsMustThenStretchOfTheSelectedWorkspace)
{
    PlanningDataRepository planning(database);
    // The planning repository belongs to "w1". That link is what later makes the milestones appear
    // or vanish as the selected workspace changes.
    const PlanningRepositoryEntity repository =
        async::waitFor(planning.createPlanningRepository("acme/plan", "acme", "plan", "w1"));
    const QString id =
        async::waitFor(planning.upsertMilestone(QString("m1"), repository.id(), 1, "M1", std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt, std::nullopt, MilestoneState::active, {}));
    // This milestone gets no references, so it tests the path where the milestone is found but
    // there is nothing to aggregate.
    async::waitFor(planning.upsertMilestone(QString("empty"), repository.id(), 2, "M2", std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, MilestoneState::active, {}));
    // Stretch is stored before Must, the reverse of the order the provider should use. Since both
    // contributors have a total of 1, the section order alone decides who comes first.
    async::waitFor(planning.upsertIssueReferences(
        id, {reference("s1", IssueReferenceSection::stretch), reference("m1r", IssueReferenceSection::must)}));
    const QDateTime t0 = localTime(2024, 3, 4, 9);
    // Equal totals keep the order met: the Must reference's contributor comes first although the
    // Stretch reference is stored first.
    async::waitFor(database->upsertIssueActivities(
        {activityRow("1", "s1", "comment", "stretchy", t0), activityRow("2", "m1r", "commit", "musty", t0)}));

    const auto logins = [&](const QString& milestoneId) {
        QStringList out;
        // The planning repository and its milestones arrive first; the contributors follow.
        async::waitFor(container.future(planningRepositoryEntityProvider));
        // Waiting here matters after a change of workspace: the contributors are looked up through
        // the milestones, so they should be read once the new workspace's milestones have arrived.
        async::waitFor(container.future(milestonesProvider));
        for (const ContributorInfo& c : async::waitFor(container.future(milestoneContributorsProvider(milestoneId))))
            out << c.login();
        return out;
    };
    EXPECT_TRUE(logins("m1").isEmpty()) << "no workspace selected";
    container.notifier(selectedWorkspaceIdProvider)->set(QString("w1"));
    EXPECT_EQ(logins("m1"), QStringList({"musty", "stretchy"}));
    EXPECT_TRUE(logins("empty").isEmpty());
    // An id that matches no milestone gives an empty list, just as a milestone without references
    // does; the caller sees no error.
    EXPECT_TRUE(logins("missing").isEmpty());
    container.notifier(selectedWorkspaceIdProvider)->set(QString("w2"));
    EXPECT_TRUE(logins("m1").isEmpty()) << "a milestone of another workspace";
}

TEST_F(ActivityTest, ReplacingAMilestonesReferencesDeletesTheActivitiesOfTheReferencesThatWent)
{
    PlanningDataRepository planning(database);
    // No milestone rows are created in this test. References are stored and replaced by milestone
    // id alone, so the ids "m1" and "m2" are enough.
    async::waitFor(planning.upsertIssueReferences(
        "m1", {reference("r1", IssueReferenceSection::must), reference("r2", IssueReferenceSection::must)}));
    async::waitFor(planning.upsertIssueReferences("m2", {reference("r9", IssueReferenceSection::must)}));
    const QDateTime t0 = localTime(2024, 3, 4, 9);
    // There is one activity per reference, so a count of 0 or 1 shows directly whether that
    // reference's rows were deleted. "gone" is an id that no stored reference has.
    async::waitFor(database->upsertIssueActivities(
        {activityRow("1", "r1", "commit", "a", t0), activityRow("2", "r2", "commit", "a", t0),
         activityRow("3", "r9", "commit", "a", t0), activityRow("4", "gone", "commit", "a", t0)}));
    auto service = makeService();
    const auto countOf = [&](const QString& ref) { return async::waitFor(service->getActivities(ref)).size(); };

    // The sync's case: new ids for the same issues, one id kept.
    async::waitFor(planning.upsertIssueReferences(
        "m1", {reference("r2", IssueReferenceSection::must), reference("r3", IssueReferenceSection::stretch)}));
    // The replace drops r1 and keeps r2, so activities are removed by comparing old ids with new
    // ones. Deleting the activities of the whole old set would also lose r2's, although that
    // reference is still there.
    EXPECT_EQ(countOf("r1"), 0);
    EXPECT_EQ(countOf("r2"), 1);
    EXPECT_EQ(countOf("r9"), 1) << "another milestone's";
    EXPECT_EQ(countOf("gone"), 1) << "rows of no milestone's references are not this replace's business";

    // A refused replace keeps the references and their activities.
    IssueReferencesCompanion incomplete{.id = QString("r4"), .milestoneId = QString("m1")};
    // The row names its id and milestone but no section, repository or issue number, so the insert
    // fails. The count below is still 1, which means the removal of old rows and the insert of new
    // ones succeed or fail together.
    EXPECT_THROW(async::waitFor(database->replaceIssueReferencesByMilestone("m1", {incomplete})), IntegrityError);
    EXPECT_EQ(countOf("r2"), 1);

    async::waitFor(planning.upsertIssueReferences("m1", {}));
    EXPECT_EQ(countOf("r2"), 0);
    // What remains is r9's activity, which belongs to "m2", and the one for "gone". Emptying m1's
    // list touched neither.
    EXPECT_EQ(storedActivityCount(), 2);
}
