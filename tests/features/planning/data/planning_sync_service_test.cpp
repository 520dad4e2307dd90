// The planning sync service: its progress reports, what it stores of the labelled issues, what it
// deletes and keeps, the Productboard links, the resolution of references on GitHub with the
// activity sync behind it, and the failures it passes on.
#include "planning_sync_fixture.h"

#include "platform/records/errors.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrune;
using kestrune::test::localTime;
using kestrune::test::PlanningSyncTest;
using Json = nlohmann::ordered_json;

// Runs the planning sync against scripted GitHub answers and a database, then checks progress
// texts, stored rows, log lines and the requests made. A test scripts its answers first, calls
// sync(), and reads the result back through helpers such as milestoneNumbered(), link() and
// count(). Scripted answers and stored rows both outlive a sync() call, so a second sync() in the
// same test starts from what the first one wrote and sees the old answers except those replaced in
// between. That carry-over is how the tests tell kept data from data written anew. The service
// works in a fixed order that many checks rely on: list the issues, write milestones and
// references, then look up each referenced issue and fetch its activity.
TEST_F(PlanningSyncTest, AnEmptyIssueListReportsThreeStepsAndDeletesEveryStoredMilestone)
{
    storeMilestone("old-1", 1);
    storeMilestone("old-2", 2);
    // An empty list is shorter than a full page, so it counts as complete and both stored
    // milestones are treated as gone.
    serveIssues({});

    EXPECT_EQ(sync(), (std::vector<std::string>{
                          "milestones 0/2 Fetching milestones...",
                          "milestones 1/2 Parsing 0 milestones...",
                          "resolution 2/2 Resolving issue references...",
                      }));
    EXPECT_TRUE(milestones().isEmpty());
    EXPECT_EQ(count("issue_references"), 0);
    EXPECT_EQ(count("slippage_risks"), 0);
    // The resolution step is reported even with nothing to resolve, yet it sends no request of its
    // own.
    EXPECT_EQ(github.requests(), QStringList{kIssueList});
}

TEST_F(PlanningSyncTest, StoresParsedMilestonesAndCountsTheIssuesReceived)
{
    // Issue 8 writes its month as 6 instead of 06, which is enough for the date to be refused.
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1 (3 pts)"}, {"acme/web#2"})),
                 issue(8, "Broken", body("2024-6-14", {"acme/api#3"})), issue(9, "Bare", "")});

    const std::vector<std::string> reports = sync();
    // The number in the text is that of the issues received, so it says 3 although two milestones
    // end up stored.
    EXPECT_EQ(reports.at(1), "milestones 1/2 Parsing 3 milestones...");

    // The broken date keeps issue 8 out; an issue without a body is stored with its warning.
    ASSERT_EQ(milestones().size(), 2);
    const MilestoneEntity beta = milestoneNumbered(7);
    EXPECT_EQ(beta.id(), "m-1");
    EXPECT_EQ(beta.title(), "Beta");
    EXPECT_EQ(beta.description(), "Ship it");
    EXPECT_EQ(beta.manualStartDate(), localTime(2024, 5, 1));
    EXPECT_EQ(beta.commitDate(), localTime(2024, 6, 14));
    EXPECT_EQ(beta.targetDate(), localTime(2024, 6, 28));
    EXPECT_EQ(beta.owner(), "alice");
    EXPECT_EQ(beta.state(), MilestoneState::active);
    EXPECT_TRUE(beta.parseWarnings().isEmpty());
    EXPECT_FALSE(beta.baselineCapturedAt().has_value());
    const MilestoneEntity bare = milestoneNumbered(9);
    ASSERT_EQ(bare.parseWarnings().size(), 1);
    // A missing body costs a warning, whereas an unreadable date costs the whole milestone.
    EXPECT_EQ(bare.parseWarnings().front().message(), "No issues in Must section");

    // Unresolvable here (no answers for the issues): as the milestone sync wrote them.
    ASSERT_EQ(beta.issueReferences().size(), 2);
    const IssueReferenceEntity must = beta.issueReferences().at(0);
    EXPECT_EQ(must.section(), IssueReferenceSection::must);
    EXPECT_EQ(must.fullReference(), "acme/api#1");
    EXPECT_EQ(must.storyPoints(), 3);
    EXPECT_FALSE(must.state().has_value());
    EXPECT_FALSE(must.title().has_value());
    EXPECT_FALSE(must.isBlocked());
    EXPECT_EQ(beta.issueReferences().at(1).section(), IssueReferenceSection::stretch);
    // A line without a points suffix has no value at all, which is not the same as zero points.
    EXPECT_FALSE(beta.issueReferences().at(1).storyPoints().has_value());
}

TEST_F(PlanningSyncTest, AStoredMilestoneKeepsItsIdStateAndBaselineWhileItsReferencesGetNewIds)
{
    // The 5 milliseconds show that the capture time comes through the sync without being cut to
    // whole seconds.
    const QDateTime capturedAt = localTime(2024, 4, 2, 8, 0, 0, 5);
    storeMilestone("kept", 7, MilestoneState::atRisk, capturedAt);
    serveIssues({issue(7, "Renamed", body("2024-06-14", {"acme/api#1", "acme/api#2"})),
                 issue(8, "New", body("2024-07-01", {}))});

    sync();
    MilestoneEntity kept = milestoneNumbered(7);
    EXPECT_EQ(kept.id(), "kept");
    EXPECT_EQ(kept.title(), "Renamed");
    EXPECT_EQ(kept.state(), MilestoneState::atRisk);
    // Both values come from the stored row. The new body has two Must lines without points, so a
    // recount could not give 8 points.
    EXPECT_EQ(kept.initialMustCount(), 2);
    EXPECT_EQ(kept.initialMustPoints(), 8);
    EXPECT_EQ(kept.baselineCapturedAt(), capturedAt);
    EXPECT_EQ(count("slippage_risks"), 1);
    QStringList firstIds;
    for (const IssueReferenceEntity& reference : kept.issueReferences())
        firstIds << reference.id();
    // References are replaced at each sync, even when their lines are unchanged: the ids go from
    // r-1 and r-2 here to r-3 and r-4 below. Whatever hangs on a reference id has to be carried
    // over to the new one.
    EXPECT_EQ(firstIds, (QStringList{"r-1", "r-2"}));

    const MilestoneEntity fresh = milestoneNumbered(8);
    // Milestone 7 kept its stored id and used up no generated one, so the first generated id falls
    // to issue 8.
    EXPECT_EQ(fresh.id(), "m-1");
    EXPECT_EQ(fresh.state(), MilestoneState::active);
    EXPECT_FALSE(fresh.baselineCapturedAt().has_value());

    sync();
    kept = milestoneNumbered(7);
    EXPECT_EQ(kept.id(), "kept");
    EXPECT_EQ(kept.baselineCapturedAt(), capturedAt);
    QStringList secondIds;
    for (const IssueReferenceEntity& reference : kept.issueReferences())
        secondIds << reference.id();
    EXPECT_EQ(secondIds, (QStringList{"r-3", "r-4"}));
    // The second sync finds milestone 8 by its issue number and reuses the id given in the first.
    EXPECT_EQ(milestoneNumbered(8).id(), "m-1");
}

TEST_F(PlanningSyncTest, AnInvalidDateDeletesTheStoredMilestoneButNotItsLinkAndAValidBodyBringsItBackAnew)
{
    // The completed state and the baseline are values a new milestone does not start with, so the
    // checks at the end would notice if the old row were reused.
    storeMilestone("old", 7, MilestoneState::completed, localTime(2024, 4, 2));
    const QString marker = QStringLiteral("<!-- kestrune:pb_feature_id:feat-1 -->\n");
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1"}, {}, marker))});
    sync();
    ASSERT_TRUE(link("old").has_value());

    // The issue is still in the list, but a date in another format keeps it out of the seen
    // milestones, so the stored one is deleted like one missing from the list.
    serveIssues({issue(7, "Beta", body("14.06.2024", {"acme/api#1"}, {}, marker))});
    sync();
    EXPECT_TRUE(milestones().isEmpty());
    EXPECT_EQ(count("issue_references"), 0);
    EXPECT_EQ(count("slippage_risks"), 0);
    // The link is found by milestone id and outlives the milestone, so a link row may name a
    // milestone that no longer exists.
    EXPECT_TRUE(link("old").has_value());

    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1"}))});
    sync();
    const MilestoneEntity back = milestoneNumbered(7);
    // The deleted row leaves nothing to match issue 7 against, so it gets a generated id, the
    // active state and an empty baseline.
    EXPECT_EQ(back.id(), "m-1");
    EXPECT_EQ(back.state(), MilestoneState::active);
    EXPECT_EQ(back.initialMustCount(), 0);
    EXPECT_EQ(back.initialMustPoints(), 0);
    EXPECT_FALSE(back.baselineCapturedAt().has_value());
}

// GitHub hands back one page of 100: when it is full, milestones beyond it may exist, and stored
// milestones that were not seen stay.
TEST_F(PlanningSyncTest, AFullPageOfIssuesDeletesNoUnseenMilestone)
{
    struct Case {
        int issues;
        bool unseenKept;
    };
    // With 99 issues the list is known to be complete and the unseen milestone goes, leaving 99.
    // With 100 there may be more, so it stays and makes 101.
    for (const Case& c : {Case{99, false}, Case{100, true}}) {
        SCOPED_TRACE(c.issues);
        // Number 500 lies outside the numbers served, which end at 100. The first round deletes
        // this row, so the second can store it again under the same id.
        storeMilestone("unseen", 500);
        std::vector<Json> page;
        for (int number = 1; number <= c.issues; ++number)
            page.push_back(issue(number, QStringLiteral("M%1").arg(number), body("2024-06-14", {})));
        // The second round serves numbers 1 to 99 again, which update the rows left by the first,
        // and adds number 100.
        serveIssues(page);
        sync();
        const QList<MilestoneEntity> stored = milestones();
        EXPECT_EQ(stored.size(), c.issues + (c.unseenKept ? 1 : 0));
        EXPECT_EQ(
            std::any_of(stored.begin(), stored.end(), [](const MilestoneEntity& m) { return m.id() == "unseen"; }),
            c.unseenKept);
    }
}

TEST_F(PlanningSyncTest, ProductboardLinkFollowsTheMarkers)
{
    const QString both =
        QStringLiteral("<!-- kestrune:pb_feature_id:feat-1 -->\n<!-- kestrune:pb_parent_id:par-1 -->\n");
    // The markers are written once with spaces inside the comment signs and once without; both
    // forms must be recognised.
    serveIssues({issue(7, "Beta", body("2024-06-14", {}, {}, both)),
                 issue(8, "Gamma", body("2024-06-14", {}, {}, "<!--kestrune:pb_feature_id:feat-9-->"))});
    sync();
    const QString beta = milestoneNumbered(7).id();
    std::optional<ProductboardMilestoneLink> written = link(beta);
    ASSERT_TRUE(written.has_value());
    // The two names cross over: the pb_feature_id marker fills pbSubFeatureId, and the
    // pb_parent_id marker fills pbFeatureId.
    EXPECT_EQ(written->pbSubFeatureId, "feat-1");
    EXPECT_EQ(written->pbFeatureId, "par-1");
    EXPECT_FALSE(written->pbFeatureName.has_value());
    EXPECT_EQ(written->syncStatus, "synced");
    EXPECT_FALSE(written->lastError.has_value());
    EXPECT_EQ(written->lastSyncedAt, clock.now().toMSecsSinceEpoch());
    // A new link without a parent marker gets the empty text as its feature id.
    ASSERT_TRUE(link(milestoneNumbered(8).id()).has_value());
    EXPECT_EQ(link(milestoneNumbered(8).id())->pbFeatureId, "");

    // The same marker again: the link is not written.
    ProductboardMilestoneLinksCompanion pushed{
        .id = written->id,
        .milestoneId = written->milestoneId,
        .pbSubFeatureId = written->pbSubFeatureId,
        .pbFeatureId = written->pbFeatureId,
        .pbFeatureName = std::optional<QString>("Parent"),
        .lastSyncedAt = written->lastSyncedAt,
        .syncStatus = QString("error"),
        .lastError = std::optional<QString>("boom"),
    };
    // The name, the error state and the error text put here differ from what a sync writes, so a
    // rewrite of the link would show.
    async::waitFor(database->upsertProductboardLink(std::move(pushed)));
    // Moving the clock makes a rewrite visible in lastSyncedAt too; at an unchanged time it would
    // look the same as no write.
    clock.advanceSecs(60);
    sync();
    ProductboardMilestoneLink same = *link(beta);
    EXPECT_EQ(same.lastSyncedAt, written->lastSyncedAt);
    EXPECT_EQ(same.syncStatus, "error");

    // A changed marker without a parent marker: rewritten, keeping the stored id, parent and name.
    serveIssues({issue(7, "Beta", body("2024-06-14", {}, {}, "<!-- kestrune:pb_feature_id:feat-2 -->"))});
    sync();
    const ProductboardMilestoneLink changed = *link(beta);
    EXPECT_EQ(changed.id, written->id);
    EXPECT_EQ(changed.pbSubFeatureId, "feat-2");
    EXPECT_EQ(changed.pbFeatureId, "par-1");
    EXPECT_EQ(changed.pbFeatureName, "Parent");
    EXPECT_EQ(changed.syncStatus, "synced");
    // The rewrite resets the outcome of the earlier push: the error text is cleared and the status
    // returns to synced.
    EXPECT_FALSE(changed.lastError.has_value());
    EXPECT_EQ(changed.lastSyncedAt, clock.now().toMSecsSinceEpoch());
    EXPECT_EQ(count("productboard_milestone_links"), 2);
}

TEST_F(PlanningSyncTest, ResolvesReferencesGroupedByRepositoryWithLinePointsBeforeProjectPoints)
{
    // The lines alternate between the two repositories, so the order in which they are stored and
    // looked up differs from the order in which they are written.
    serveIssues(
        {issue(7, "Beta", body("2024-06-14", {"acme/api#1 (3 pts)", "acme/web#2", "acme/api#3"}, {"acme/web#4"})),
         issue(8, "Gamma", body("2024-06-14", {"acme/web#5"}))});
    serveIssue("api", 1, "closed");
    serveIssue("web", 2, "open", Json::array({Json{{"name", "Status: BLOCKED by infra"}}}));
    serveIssue("api", 3, "open");
    serveIssue("web", 4, "open");
    serveIssue("web", 5, "closed");
    // Issue 1 has points both on its line and in the Project, issue 2 in the Project alone, and
    // issue 3 in neither, which covers the three outcomes checked below.
    serveProjectPoints({{"api", 1, 8}, {"web", 2, 5}});

    sync(QStringLiteral("PVT_1"));

    const MilestoneEntity beta = milestoneNumbered(7);
    // Grouping puts api 1 and 3 before web 2 and 4. It crosses the sections, so a reference must
    // be told apart by section() and not by its position.
    EXPECT_EQ(referenceKeys(beta), (QStringList{"acme/api#1", "acme/api#3", "acme/web#2", "acme/web#4"}));
    const QList<IssueReferenceEntity> refs = beta.issueReferences();
    EXPECT_EQ(refs[0].state(), IssueState::closed);
    EXPECT_EQ(refs[0].title(), "api issue 1");
    EXPECT_EQ(refs[0].storyPoints(), 3);  // the line's, not the Project's 8
    EXPECT_FALSE(refs[0].isBlocked());
    EXPECT_EQ(refs[1].state(), IssueState::open);
    EXPECT_FALSE(refs[1].storyPoints().has_value());
    EXPECT_EQ(refs[2].storyPoints(), 5);  // from the Project
    EXPECT_TRUE(refs[2].isBlocked());
    EXPECT_EQ(refs[2].section(), IssueReferenceSection::must);
    EXPECT_EQ(refs[3].section(), IssueReferenceSection::stretch);
    EXPECT_EQ(milestoneNumbered(8).issueReferences().front().state(), IssueState::closed);

    // One request at a time, repository by repository, each resolved issue followed by its
    // activity requests.
    QStringList lookups;
    for (const QString& request : github.requests()) {
        // The prefixes leave out the list of planning issues and the Project request, and mid(4)
        // cuts off the leading "GET ".
        if (request.startsWith("GET /repos/acme/api/issues/") || request.startsWith("GET /repos/acme/web/issues/"))
            lookups << request.mid(4);
    }
    EXPECT_EQ(lookups, (QStringList{"/repos/acme/api/issues/1", "/repos/acme/api/issues/1/timeline",
                                    "/repos/acme/api/issues/3", "/repos/acme/api/issues/3/timeline",
                                    "/repos/acme/web/issues/2", "/repos/acme/web/issues/2/timeline",
                                    "/repos/acme/web/issues/4", "/repos/acme/web/issues/4/timeline",
                                    "/repos/acme/web/issues/5", "/repos/acme/web/issues/5/timeline"}));
}

TEST_F(PlanningSyncTest, AnIssueNamedByManyReferencesIsAskedForOnceAndEveryReferenceGetsItsActivity)
{
    // acme/api#1 three times (twice in one milestone), the pull request acme/api#2 twice, and
    // acme/api#3, which cannot be read, twice.
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1", "acme/api#2", "acme/api#3"}, {"acme/api#1"})),
                 issue(8, "Gamma", body("2024-06-14", {"acme/api#2", "acme/api#1", "acme/api#3"}))});
    serveIssue("api", 1, "closed");
    // The second event has neither a user nor a time and yields no activity, so each reference to
    // issue 1 ends up with one row.
    github.answer(
        "GET /repos/acme/api/issues/1/timeline",
        Json::array({Json{{"event", "commented"}, {"user", {{"login", "bob"}}}, {"created_at", "2024-05-02T10:00:00Z"}},
                     Json{{"event", "labeled"}}}));
    // The pull_request member is what makes the sync ask for commits and reviews in addition to
    // the timeline.
    github.answer("GET /repos/acme/api/issues/2",
                  Json{{"number", 2},
                       {"state", "open"},
                       {"title", "A change"},
                       {"labels", Json::array()},
                       {"pull_request", {{"url", "https://api.github.com/repos/acme/api/pulls/2"}}}});
    github.answer("GET /repos/acme/api/pulls/2/commits", Json::array());
    github.answer("GET /repos/acme/api/issues/2/timeline", Json::array());
    github.answer("GET /repos/acme/api/pulls/2/reviews", Json::array({Json{{"id", 11},
                                                                           {"user", {{"login", "carol"}}},
                                                                           {"state", "APPROVED"},
                                                                           {"submitted_at", "2024-05-03T10:00:00Z"}}}));
    // A failed answer is shared like a good one: two references name issue 3, but it is asked for
    // once and not tried again.
    github.answer("GET /repos/acme/api/issues/3", Json{{"message", "Server Error"}}, 500);

    sync();

    for (const char* path :
         {"/repos/acme/api/issues/1", "/repos/acme/api/issues/1/timeline", "/repos/acme/api/issues/2",
          "/repos/acme/api/pulls/2/commits", "/repos/acme/api/issues/2/timeline", "/repos/acme/api/pulls/2/reviews",
          "/repos/acme/api/issues/3"})
        EXPECT_EQ(github.count(QStringLiteral("GET ") + path), 1) << path;
    // Every reference is resolved (or not) as if it were the only one, and has its own activity.
    for (const qint64 number : {7, 8}) {
        const MilestoneEntity milestone = milestoneNumbered(number);
        for (const IssueReferenceEntity& reference : milestone.issueReferences()) {
            SCOPED_TRACE(reference.fullReference().toStdString());
            const std::vector<SqlRow> rows = async::waitFor(database->selectRaw(
                "SELECT actor_login, activity_type FROM issue_activities WHERE issue_reference_id = ?",
                {SqlValue(reference.id())}));
            if (reference.issueNumber() == 3) {
                EXPECT_FALSE(reference.title().has_value());
                EXPECT_TRUE(rows.empty());
                continue;
            }
            EXPECT_EQ(reference.state(), reference.issueNumber() == 1 ? IssueState::closed : IssueState::open);
            ASSERT_EQ(rows.size(), 1u);
            // The query names actor_login first, so the front value of the row is the login.
            EXPECT_EQ(std::get<QString>(rows.front().values().front()), reference.issueNumber() == 1 ? "bob" : "carol");
        }
    }
    // Issue 1 has one activity for each of its three references and the pull request one for each
    // of its two, which makes 5.
    EXPECT_EQ(count("issue_activities"), 5);
    // This counts references and not requests: the single failed lookup of issue 3 leaves two of
    // them without fresh data.
    EXPECT_EQ(unrefreshed, 2);
}

TEST_F(PlanningSyncTest, AFailedLookupKeepsTheLastResolutionAndOnlyAGoneIssueEndsUnresolved)
{
    // The "../api#3" line is accepted by the parser and stored as a reference; it is the
    // resolution that turns it away.
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1 (2 pts)", "acme/api#2", "../api#3", "acme/api#5"}))});
    github.answer("GET /repos/acme/api/issues/1", Json{{"message", "Server Error"}}, 500);
    serveIssue("api", 2, "open");
    serveIssue("api", 5, "closed");
    github.answer("GET /repos/acme/api/issues/1/timeline", Json::array({Json{{"event", "commented"},
                                                                             {"user", {{"login", "bob"}}},
                                                                             {"created_at", "2024-05-02T10:00:00Z"},
                                                                             {"body", "On it"}}}));
    github.answer("GET /repos/acme/api/issues/2/timeline", Json::array());
    github.answer("GET /repos/acme/api/issues/5/timeline", Json::array());
    serveProjectPoints({{"api", 2, 8}});

    // A first sync knows nothing before it: a failed lookup leaves the reference unresolved.
    sync(QStringLiteral("PVT_1"));
    // Issue 1 alone is counted. The reference with the ".." owner can never be resolved, so it is
    // not one that failed to refresh.
    EXPECT_EQ(unrefreshed, 1);
    QList<IssueReferenceEntity> refs = milestoneNumbered(7).issueReferences();
    ASSERT_EQ(refs.size(), 4);
    EXPECT_FALSE(refs[0].state().has_value());
    EXPECT_EQ(refs[0].storyPoints(), 2);
    EXPECT_EQ(refs[1].storyPoints(), 8);
    EXPECT_TRUE(capture.contains("[Planning Sync] 1 issue references could not be refreshed"));

    // The good sync gives issue 1 a state, a title, the blocked mark and an activity, so that the
    // failing sync after it has something to keep. The label is plain text here instead of an
    // object.
    serveIssue("api", 1, "closed", Json::array({"blocked"}));
    sync(QStringLiteral("PVT_1"));
    EXPECT_EQ(unrefreshed, 0);
    ASSERT_EQ(milestoneNumbered(7).issueReferences().at(0).state(), IssueState::closed);
    EXPECT_EQ(count("issue_activities"), 1);

    // Issue 1 cannot be read, issue 2 answers with a malformed issue and the Project cannot be
    // asked: both keep what the last sync found, Project points included. Issue 5 is gone. An owner
    // of ".." never reaches a request path and names no issue.
    github.answer("GET /repos/acme/api/issues/1", Json{{"message", "Server Error"}}, 500);
    // The title is a number, so the lookup fails although the status is 200. A malformed issue is
    // handled like an unreadable one.
    github.answer("GET /repos/acme/api/issues/2", Json{{"number", 2}, {"state", "open"}, {"title", 5}});
    github.answer("GET /repos/acme/api/issues/5", Json{{"message", "Not Found"}}, 404);
    github.answer("graphql points", Json{{"message", "Server Error"}}, 502);
    // Without this the request counts below would include the timelines fetched by the two earlier
    // syncs.
    github.clearRequests();
    capture.clear();
    sync(QStringLiteral("PVT_1"));

    // Issues 1 and 2 are counted. Issue 5 is not, because 404 is a definite answer that the issue
    // is gone and not a failure to ask.
    EXPECT_EQ(unrefreshed, 2);
    EXPECT_TRUE(capture.contains("[Planning Sync] 2 issue references could not be refreshed"));
    refs = milestoneNumbered(7).issueReferences();
    ASSERT_EQ(refs.size(), 4);
    EXPECT_EQ(refs[0].fullReference(), "acme/api#1");
    EXPECT_EQ(refs[0].state(), IssueState::closed);
    EXPECT_EQ(refs[0].title(), "api issue 1");
    EXPECT_TRUE(refs[0].isBlocked());
    EXPECT_EQ(refs[0].storyPoints(), 2);
    EXPECT_EQ(refs[1].state(), IssueState::open);
    EXPECT_EQ(refs[1].title(), "api issue 2");
    EXPECT_EQ(refs[1].storyPoints(), 8);
    // Issue 5 was resolved as closed by the sync before, so its empty fields show that a 404
    // clears the old resolution.
    for (const IssueReferenceEntity& reference : {refs[2], refs[3]}) {
        SCOPED_TRACE(reference.fullReference().toStdString());
        EXPECT_FALSE(reference.state().has_value());
        EXPECT_FALSE(reference.title().has_value());
        EXPECT_FALSE(reference.isBlocked());
        EXPECT_FALSE(reference.storyPoints().has_value());
    }
    // Stored grouped by repository.
    EXPECT_EQ(refs[2].fullReference(), "acme/api#5");
    EXPECT_EQ(refs[3].fullReference(), "../api#3");
    // Activity is asked for after a successful lookup, so none of these three issues gets a
    // timeline request.
    for (const char* timeline : {"GET /repos/acme/api/issues/1/timeline", "GET /repos/acme/api/issues/2/timeline",
                                 "GET /repos/acme/api/issues/5/timeline"})
        EXPECT_EQ(github.count(timeline), 0) << timeline;
    for (const QString& request : github.requests())
        EXPECT_FALSE(request.contains("..")) << request.toStdString();
    // The activity of issue 1 stays with its reference until a sync can fetch it anew.
    EXPECT_EQ(count("issue_activities"), 1);
    EXPECT_TRUE(capture.anyContains("[Planning Sync] Could not resolve acme/api#1: "));
    EXPECT_TRUE(capture.anyContains("[Planning Sync] Could not resolve ../api#3: "));

    // The Project answering again gives its points anew; a line's own points still come first.
    serveIssue("api", 1, "closed");
    serveIssue("api", 2, "open");
    // An empty answer differs from a failed request: it says the Project holds no points, so issue
    // 2 loses the 8 it kept through the failure.
    serveProjectPoints({});
    sync(QStringLiteral("PVT_1"));
    EXPECT_EQ(unrefreshed, 0);
    refs = milestoneNumbered(7).issueReferences();
    EXPECT_EQ(refs[0].storyPoints(), 2);
    EXPECT_FALSE(refs[1].storyPoints().has_value());
}

TEST_F(PlanningSyncTest, OnlyTheSameIssueInTheSameSectionOfTheSameMilestoneCarriesItsResolution)
{
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1", "acme/api#2"}, {"acme/api#3"})),
                 issue(8, "Gamma", body("2024-06-14", {"acme/api#4"}))});
    for (int number = 1; number <= 4; ++number)
        serveIssue("api", number, "closed", Json::array({"blocked"}));
    sync();

    // Issue 2 moves to Stretch, issue 3 to Must, issue 4 to the other milestone; issue 1 stays.
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1", "acme/api#3", "acme/api#4"}, {"acme/api#2"})),
                 issue(8, "Gamma", body("2024-06-14", {"acme/api#1"}))});
    // With every lookup failing, a reference that shows a state can have it only from the sync
    // before.
    for (int number = 1; number <= 4; ++number)
        github.answer(QStringLiteral("GET /repos/acme/api/issues/%1").arg(number), Json{{"message", "Gone"}}, 503);
    sync();

    // The second list holds five references, and all of them count as unrefreshed, including the
    // one that carried its resolution over.
    EXPECT_EQ(unrefreshed, 5);
    QStringList carried;
    for (const MilestoneEntity& milestone : milestones()) {
        for (const IssueReferenceEntity& reference : milestone.issueReferences()) {
            carried << QString::number(milestone.issueNumber()) + " " + reference.section().name() + " "
                           + reference.fullReference() + (reference.state() ? " resolved" : " unresolved");
        }
    }
    // Sorting makes the comparison independent of the order in which milestones and references are
    // read back.
    carried.sort();
    // Issue 1 under milestone 8 stays unresolved although the same issue is resolved under
    // milestone 7: a resolution is not borrowed across milestones.
    EXPECT_EQ(carried,
              (QStringList{"7 must acme/api#1 resolved", "7 must acme/api#3 unresolved", "7 must acme/api#4 unresolved",
                           "7 stretch acme/api#2 unresolved", "8 must acme/api#1 unresolved"}));
}

TEST_F(PlanningSyncTest, AbsorbedFailuresOfTheProjectPointsAndTheActivitySyncAreLogged)
{
    serveIssues({issue(7, "Beta", body("2024-06-14", {"acme/api#1"}))});
    serveIssue("api", 1, "open");
    // Even refused credentials do not end the sync here: the reference keeps the state from its
    // own lookup and merely lacks points.
    github.answer("graphql points", Json{{"message", "Bad credentials"}}, 401);
    github.answer("GET /repos/acme/api/issues/1/timeline", Json{{"message", "Server Error"}}, 502);

    sync(QStringLiteral("PVT_1"));

    const IssueReferenceEntity reference = milestoneNumbered(7).issueReferences().front();
    EXPECT_EQ(reference.state(), IssueState::open);
    EXPECT_FALSE(reference.storyPoints().has_value());
    EXPECT_TRUE(capture.anyContains("[Planning Sync] Project points request failed: HttpError [bad response]"));
    EXPECT_TRUE(capture.anyContains("[Planning Sync] Activity sync of acme/api#1 failed: HttpError [bad response]"));
}

TEST_F(PlanningSyncTest, BlockedMatchesAnyLetterCaseInsideTheLabelName)
{
    struct Case {
        Json label;
        bool blocked;
    };
    // The name must contain the whole word "blocked", which "Blocker" and "unblock" do not. A
    // label with no name, or a null one, counts as not blocked and does not make the lookup fail.
    const Case cases[] = {
        {Json{{"name", "blocked"}}, true},  {Json{{"name", "Status: BLOCKED-by-infra"}}, true},
        {Json{{"name", "Blocker"}}, false}, {Json{{"name", "unblock"}}, false},
        {Json{{"color", "ff0000"}}, false}, {Json{{"name", nullptr}}, false},
        {Json("Blocked upstream"), true},   {Json("ready"), false},
    };
    // One referenced issue per label, all resolved by one sync.
    QStringList lines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Issue numbers start at 1, so case i belongs to issue i + 1.
        const qint64 number = qint64(i) + 1;
        lines << QStringLiteral("acme/api#%1").arg(number);
        serveIssue("api", number, "open", Json::array({cases[i].label}));
    }
    serveIssues({issue(7, "Beta", body("2024-06-14", lines))});

    sync();
    const QList<IssueReferenceEntity> references = milestoneNumbered(7).issueReferences();
    ASSERT_EQ(references.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Index i fits on both sides because all the references share one repository and so keep
        // the order of their lines.
        EXPECT_EQ(references.at(qsizetype(i)).state(), IssueState::open) << cases[i].label.dump();
        EXPECT_EQ(references.at(qsizetype(i)).isBlocked(), cases[i].blocked) << cases[i].label.dump();
    }
}

TEST_F(PlanningSyncTest, FailuresOfTheIssueListEndTheSyncAndDeleteNothing)
{
    // Number 50 is in none of the answers below, so a sync that took a broken list for a complete
    // one would delete it.
    storeMilestone("stored", 50);
    struct Case {
        const char* what;
        Json answer;
        int status;
    };
    // Three of the answers come with status 200 and fail on their content. The number 1.5 must be
    // refused and not cut down to 1.
    const Case cases[] = {
        {"missing repository", Json{{"message", "Not Found"}}, 404},
        {"item without a number", Json::array({Json{{"title", "No number"}, {"body", ""}}}), 200},
        {"fractional number", Json::array({Json{{"number", 1.5}, {"title", "Odd"}}}), 200},
        {"title that is not text", Json::array({Json{{"number", 1}, {"title", nullptr}}}), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        github.answer(kIssueList, c.answer, c.status);
        EXPECT_THROW(sync(), std::exception);
        // An assertion and not an expectation, since front() on the next line needs a non-empty
        // list.
        ASSERT_EQ(milestones().size(), 1);
        EXPECT_EQ(milestones().front().id(), "stored");
    }
}

TEST_F(PlanningSyncTest, AFailureInTheIssueLoopKeepsWhatWasWrittenBeforeIt)
{
    storeMilestone("stored", 50);
    // The second item is text instead of an object, so the loop stops there with milestone 7 and
    // its reference already written.
    github.answer(kIssueList, Json::array({issue(7, "Beta", body("2024-06-14", {"acme/api#1"})), Json("oops")}));
    failureOf<TypeError>(service->syncPlanningData({}, "acme", "plan", "p1", std::nullopt));
    // Both the new milestone and the stored one are there: the writes are not rolled back, and the
    // deletion of unseen milestones is not reached.
    EXPECT_EQ(milestones().size(), 2);
    EXPECT_EQ(milestoneNumbered(7).issueReferences().size(), 1);
}

TEST_F(PlanningSyncTest, CreatePlanningRepoHandsBackGitHubsAnswer)
{
    const Json created{{"id", 42}, {"full_name", "alice/kestrune-planning"}, {"private", true}};
    github.answer("POST /user/repos", created, 201);
    EXPECT_EQ(async::waitFor(service->createPlanningRepo("kestrune-planning")), created);
    EXPECT_EQ(github.requests(), QStringList{"POST /user/repos"});
}

TEST_F(PlanningSyncTest, ASyncCutOffAfterTheReferencesAreWrittenKeepsEveryActivity)
{
    storeMilestone("m-stored", 7);
    std::vector<IssueActivitiesCompanion> stored;
    for (int i = 0; i < 3; ++i)
        stored.push_back({.id = QStringLiteral("a%1").arg(i),
                          .issueReferenceId = QString("m-stored-ref"),
                          .activityType = QString("comment"),
                          .actorLogin = QString("ada"),
                          .activityDate = qint64(1000 + i)});
    async::waitFor(database->upsertIssueActivities(std::move(stored)));
    // The stored line stays and a new one joins; the first lookup does not come back.
    serveIssues({issue(7, "Stored", body("2024-06-14", {"acme/api#99 (3pts)", "acme/api#100"}))});
    serveIssue("api", 99, "open");
    serveIssue("api", 100, "open");
    // The held request stops the sync between writing the references and fetching activities, the
    // moment at which old activities could be lost.
    github.hold("GET /repos/acme/api/issues/99");
    bool done = false;
    async::startDetached(
        [](std::shared_ptr<PlanningSyncService> sync, bool& finished) -> QCoro::Task<> {
            co_await sync->syncPlanningData({}, "acme", "plan", "p1", std::nullopt);
            finished = true;
        }(service, done),
        "sync");
    // The first lookup comes after all milestones and references are written, so once it is seen
    // the rows can be checked.
    ASSERT_TRUE(test::waitUntil([&] { return github.count("GET /repos/acme/api/issues/99") == 1; }));

    // The references have their new ids; the activities went over to the one that stays.
    const QList<IssueReferenceEntity> references = milestoneNumbered(7).issueReferences();
    ASSERT_EQ(references.size(), 2);
    EXPECT_NE(references[0].id(), "m-stored-ref");
    EXPECT_EQ(async::waitFor(activities->getActivities(references[0].id())).size(), 3);
    EXPECT_EQ(count("issue_activities"), 3);

    // Once the issue can be read its fresh activities take the place of the old ones.
    github.answer("GET /repos/acme/api/issues/99/timeline", Json::array({Json{{"event", "commented"},
                                                                              {"user", {{"login", "bob"}}},
                                                                              {"created_at", "2024-05-02T10:00:00Z"},
                                                                              {"body", "Done"}}}));
    github.answer("GET /repos/acme/api/issues/100/timeline", Json::array());
    github.release();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    const QList<IssueActivityEntity> fresh = async::waitFor(activities->getActivities(references[0].id()));
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].actorLogin(), "bob");
    // The three old activities are replaced by one and not added to, and issue 100 with its empty
    // timeline contributes none.
    EXPECT_EQ(count("issue_activities"), 1);
}
