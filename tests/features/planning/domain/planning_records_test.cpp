// JSON and text forms of the planning records, and the issue reference's derived texts.
#include "features/planning/domain/issue_activity.h"
#include "features/planning/domain/milestone.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "planning_fixtures.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

using test::localTime;

// Fixes the texts derived from owner, repository and number, then the two full forms. Both show
// unset fields as null, but only the text form puts the enum's type before its value.
TEST(IssueReference, ReferenceUrlAndForms)
{
    // An unset state and a number other than 1 make sure that null is written and that id and
    // number both follow the argument.
    const IssueReferenceEntity r = test::reference(IssueReferenceSection::stretch, 3, std::nullopt, true, 42);
    EXPECT_EQ(r.fullReference(), QStringLiteral("acme/api#42"));
    EXPECT_EQ(r.url(), QStringLiteral("https://github.com/acme/api/issues/42"));
    EXPECT_EQ(r.toJson().dump(),
              R"({"id":"ref-42","milestoneId":"m1","section":"stretch","repoOwner":"acme","repoName":"api",)"
              R"("issueNumber":42,"state":null,"title":null,"storyPoints":3,"isBlocked":true})");
    // copyWith returns a new record and leaves the source alone: the text checked next still shows
    // a null state and title.
    EXPECT_EQ(r.copyWith({.state = IssueState::closed, .title = QStringLiteral("Fix it")}).toJson()["state"], "closed");
    EXPECT_EQ(
        r.toString(),
        QStringLiteral("IssueReferenceEntity(id: ref-42, milestoneId: m1, section: IssueReferenceSection.stretch, "
                       "repoOwner: acme, repoName: api, issueNumber: 42, state: null, title: null, "
                       "storyPoints: 3, isBlocked: true)"));
}

// Each nested entry appears in full inside the milestone's JSON, with its own null fields
// included. The whole text is compared, so adding, renaming or moving a key changes this
// expectation.
TEST(Milestone, JsonNestsItsLists)
{
    // The fixture takes no warnings, risks or baseline, so they are added through copyWith. The
    // baseline counts are passed in as plain values, independent of the references in the list.
    // One date is local and one is UTC on purpose: the local one is written without a suffix and
    // the UTC one ends in Z.
    const MilestoneEntity m =
        test::milestone({test::must(5)}, localTime(2024, 3, 15))
            .copyWith({.parseWarnings = QList<ParseWarning>{ParseWarning(
                           {.severity = ParseWarningSeverity::info, .message = QStringLiteral("No stretch")})},
                       .slippageRisks = QList<SlippageRiskEntity>{test::risk(SlippageRiskType::blocked)},
                       .initialMustCount = 1,
                       .initialMustPoints = 5,
                       .baselineCapturedAt = QDateTime(QDate(2024, 3, 15), QTime(8, 0), Qt::UTC)});
    EXPECT_EQ(m.toJson().dump(),
              R"({"id":"m1","planningRepoId":"p1","issueNumber":7,"title":"Milestone","description":null,)"
              R"("manualStartDate":null,"commitDate":"2024-03-15T00:00:00.000","targetDate":null,"owner":null,)"
              R"("state":"active","parseWarnings":[{"severity":"info","message":"No stretch","lineNumber":null,)"
              R"("context":null}],"issueReferences":[{"id":"ref-1","milestoneId":"m1","section":"must",)"
              R"("repoOwner":"acme","repoName":"api","issueNumber":1,"state":"open","title":null,"storyPoints":5,)"
              R"("isBlocked":false}],"slippageRisks":[{"id":"r1","milestoneId":"m1","riskType":"blocked",)"
              R"("severity":"warning","title":"Risk","explanation":"Why","evidence":[],)"
              R"("detectedAt":"2024-03-04T10:00:00.000"}],"initialMustCount":1,"initialMustPoints":5,)"
              R"("baselineCapturedAt":"2024-03-15T08:00:00.000Z"})");
    // Only the start of the text is checked, which covers the type name and the first three
    // fields.
    EXPECT_TRUE(
        m.toString().startsWith(QStringLiteral("MilestoneEntity(id: m1, planningRepoId: p1, issueNumber: 7, ")));
    EXPECT_EQ(MilestoneState(MilestoneState::atRisk).toString(), QStringLiteral("MilestoneState.atRisk"));
}

// Covers the remaining records, where only some fields are given: the unset ones must appear as
// null and not disappear.
TEST(PlanningRecords, OtherJsonForms)
{
    const PlanningRepositoryEntity repo({.id = QStringLiteral("p1"),
                                         .workspaceId = QStringLiteral("w1"),
                                         .owner = QStringLiteral("acme"),
                                         .name = QStringLiteral("plans"),
                                         .fullName = QStringLiteral("acme/plans")});
    // The full name is a field given to the record beside owner and name, so all three are
    // written.
    EXPECT_EQ(repo.toJson().dump(),
              R"({"id":"p1","workspaceId":"w1","owner":"acme","name":"plans","fullName":"acme/plans",)"
              R"("projectId":null,"repositoryId":null,"lastParsedAt":null})");

    const IssueActivityEntity activity({.id = QStringLiteral("a1"),
                                        .issueReferenceId = QStringLiteral("ref-1"),
                                        .activityType = IssueActivityType::changesRequested,
                                        .actorLogin = QStringLiteral("ada"),
                                        .activityDate = localTime(2024, 7, 1, 9, 30)});
    // The enum keeps its camel-case name in the JSON. The local activity time is written down to
    // milliseconds, without a zone.
    EXPECT_EQ(activity.toJson().dump(),
              R"({"id":"a1","issueReferenceId":"ref-1","activityType":"changesRequested","actorLogin":"ada",)"
              R"("actorAvatarUrl":null,"activityDate":"2024-07-01T09:30:00.000","details":null})");

    // The expected end is at 01:00, not midnight, because the fixture adds 14 times 24 elapsed
    // hours and the clocks go forward by one hour within that span. The text holds only in a local
    // time zone that makes this change between 25 March and 8 April 2024.
    const VelocitySnapshotEntity velocity = test::snapshot(QStringLiteral("v1"), localTime(2024, 3, 25), 1.8);
    EXPECT_EQ(velocity.toJson().dump(),
              R"({"id":"v1","planningRepoId":"p1","iterationId":"it","iterationName":"Sprint",)"
              R"("startDate":"2024-03-25T00:00:00.000","endDate":"2024-04-08T01:00:00.000","plannedPoints":20,)"
              R"("completedPoints":18,"velocity":1.8})");
}

}  // namespace
}  // namespace kestrune
