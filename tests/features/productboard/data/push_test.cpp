// Pushing milestones against fake Productboard and GitHub servers: create then update, the
// description sent, status choice, the markers written on the first push, failures recorded on the
// link, and every line of the push log.
#include "push_fixture.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Five references, four risks and three contributors, 2 of 5 Must points done.
MilestoneEntity richMilestone()
{
    const QList<IssueReferenceEntity> references{
        pbReference(1, IssueReferenceSection::must, IssueState::closed, 2, QStringLiteral("Fix <login> & \"more\"")),
        pbReference(2, IssueReferenceSection::must, IssueState::open, 3, std::nullopt, true),
        pbReference(3, IssueReferenceSection::must, std::nullopt, std::nullopt, QStringLiteral("It's odd")),
        pbReference(4, IssueReferenceSection::stretch, IssueState::closed, 5, QStringLiteral("Nice")),
        pbReference(5, IssueReferenceSection::stretch, IssueState::open, std::nullopt, QStringLiteral("Later")),
    };
    const QList<SlippageRiskEntity> risks{pbRisk("Blocked <2>"), pbRisk("Late"), pbRisk("Thin"), pbRisk("Fourth")};
    return pbMilestone(references, localTime(2024, 5, 7, 18), risks, QStringLiteral("Ship it & <b>now</b>"));
}

const QString kRichDescription = QStringLiteral(
    "<p>Ship it &amp; &lt;b&gt;now&lt;/b&gt;</p><hr/>"
    "<p><b>Progress:</b> 2/5 points (40%)</p>"
    "<p><b>Dates</b></p><ul><li>Started: Apr 29</li><li>Deadline: May 7</li>"
    "<li>Predicted: May 8 <i>(at risk)</i></li></ul>"
    "<p><b>Risks</b></p><ul><li>Blocked &lt;2&gt;</li><li>Late</li><li>Thin</li></ul>"
    "<p><b>Team:</b> ada, bob &lt;bob@example.com&gt;</p>"
    "<hr/>"
    "<p><b>Must Have (2/5 pts)</b></p><ul>"
    "<li>[x] <a href=\"https://github.com/acme/api/issues/1\">Fix &lt;login&gt; &amp; &quot;more&quot;</a> (2 pts)</li>"
    "<li>[ ] <a href=\"https://github.com/acme/api/issues/2\">Untitled</a> (3 pts) <i>Blocked</i></li>"
    "<li>[ ] <a href=\"https://github.com/acme/api/issues/3\">It's odd</a></li></ul>"
    "<p><b>Stretch (5/5 pts)</b></p><ul>"
    "<li>[x] <a href=\"https://github.com/acme/api/issues/4\">Nice</a> (5 pts)</li>"
    "<li>[ ] <a href=\"https://github.com/acme/api/issues/5\">Later</a></li></ul>");

class ProductboardPushTest : public PushTest {
protected:
    void storeRichActivities()
    {
        // ada: three commits (builder); a git name with two commits and a comment (builder);
        // carol: reviews only, so not named; "Unknown" never counts.
        storeActivity("a1", "ref-1", "commit", "ada", localTime(2024, 4, 30, 9));
        storeActivity("a2", "ref-1", "commit", "ada", localTime(2024, 5, 2, 9));
        storeActivity("a3", "ref-4", "commit", "ada", localTime(2024, 5, 3, 9));
        storeActivity("a4", "ref-2", "commit", "bob <bob@example.com>", localTime(2024, 5, 1, 9));
        storeActivity("a5", "ref-2", "commit", "bob <bob@example.com>", localTime(2024, 5, 1, 10));
        storeActivity("a6", "ref-2", "comment", "bob <bob@example.com>", localTime(2024, 5, 1, 11));
        storeActivity("a7", "ref-5", "review", "carol", localTime(2024, 5, 2, 11));
        storeActivity("a8", "ref-5", "review", "carol", localTime(2024, 5, 2, 12));
        storeActivity("a9", "ref-3", "commit", "Unknown", localTime(2024, 5, 3, 9));
        storeActivity("a0", "ref-3", "comment", "dan", localTime(2024, 4, 29, 10));
    }
};

TEST_F(ProductboardPushTest, TheFirstPushCreatesTheSubFeatureLinksItAndWritesTheMarkersTheSecondUpdates)
{
    connect();
    storePlanningRepository();
    storeRichActivities();
    serveIssue("Body text");
    productboard.enqueue("/features", featureAnswer("sf1"));
    capture.clear();

    const SyncResult first = push(richMilestone());

    EXPECT_TRUE(first.success());
    EXPECT_TRUE(first.created());
    EXPECT_EQ(first.error(), std::nullopt);
    ASSERT_EQ(productboard.requests().size(), 1u);
    const RecordedRequest& create = productboard.requests()[0];
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.path, "/features");
    EXPECT_EQ(create.header("Authorization"), ("Bearer " + kPushPbToken).toUtf8());
    const Json expectedCreate = {{"data",
                                  {{"name", "Launch"},
                                   {"description", kRichDescription.toStdString()},
                                   {"type", "subfeature"},
                                   {"parent", {{"feature", {{"id", "pf1"}}}}},
                                   {"status", {{"id", "s2"}}},
                                   {"timeframe", {{"startDate", "2024-04-29"}, {"endDate", "2024-05-07"}}}}}};
    EXPECT_EQ(create.json(), expectedCreate);

    // The markers go under the body, after two line breaks; the title is not sent.
    ASSERT_EQ(github.requests().size(), 2u);
    EXPECT_EQ(github.requests()[0].method, "GET");
    EXPECT_EQ(github.requests()[1].method, "PATCH");
    EXPECT_EQ(github.requests()[1].path, "/repos/acme/plan/issues/7");
    EXPECT_EQ(github.requests()[1].json(),
              (Json{{"body", "Body text\n\n<!-- kestrune:pb_feature_id:sf1 -->\n<!-- kestrune:pb_parent_id:pf1 -->"}}));

    const std::optional<ProductboardMilestoneLink> created = link();
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->pbSubFeatureId, "sf1");
    EXPECT_EQ(created->pbFeatureId, "pf1");
    EXPECT_EQ(created->pbFeatureName, std::optional<QString>("Parent"));
    EXPECT_EQ(created->syncStatus, "synced");
    EXPECT_EQ(created->lastError, std::nullopt);
    EXPECT_EQ(created->lastSyncedAt, clock.now().toMSecsSinceEpoch());

    EXPECT_EQ(pushLog(), (QStringList{
                             "Pushing milestone: Launch (m1)",
                             "Available statuses: Planned, In progress, Done",
                             "Description HTML:\n" + kRichDescription,
                             "Timeframe: 2024-04-29 10:00:00.000 to 2024-05-07 18:00:00.000",
                             "Creating new sub-feature under: pf1",
                             "Status: In progress",
                             "Created feature: sf1",
                             "Wrote Productboard metadata to GitHub issue #7",
                             "SUCCESS: Pushed Launch -> sf1",
                         }));

    // Again, without a status list: the statuses are fetched, the linked feature updated with no
    // status, and the issue left alone.
    github.clearRequests();
    productboard.clearRequests();
    capture.clear();
    clock.advanceSecs(3600);
    productboard.enqueue("/feature-statuses",
                         FakeResponse::json(200, Json{{"data", Json::array({{{"id", "s3"}, {"name", "Done"}}})}}));
    productboard.enqueue("/features/sf1", FakeResponse::json(200, Json{{"data", {{"id", "sf1"}, {"name", "Launch"}}}}));

    const SyncResult second = push(richMilestone(), std::nullopt, std::nullopt);

    EXPECT_TRUE(second.success());
    EXPECT_FALSE(second.created());
    ASSERT_EQ(productboard.requests().size(), 2u);
    EXPECT_EQ(productboard.requests()[0].path, "/feature-statuses");
    EXPECT_EQ(productboard.requests()[1].method, "PATCH");
    const Json update = productboard.requests()[1].json();
    EXPECT_FALSE(update["data"].contains("status"));
    EXPECT_FALSE(update["data"].contains("parent"));
    EXPECT_TRUE(github.requests().empty());
    const std::optional<ProductboardMilestoneLink> updated = link();
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(updated->id, created->id);
    EXPECT_EQ(updated->lastSyncedAt, clock.now().toMSecsSinceEpoch());
    EXPECT_EQ(pushLog(), (QStringList{
                             "Pushing milestone: Launch (m1)",
                             "Available statuses: Done",
                             "Description HTML:\n" + kRichDescription,
                             "Timeframe: 2024-04-29 10:00:00.000 to 2024-05-07 18:00:00.000",
                             "Updating existing feature: sf1",
                             "Status: not changing",
                             "Updated feature: sf1",
                             "SUCCESS: Pushed Launch -> sf1",
                         }));
}

TEST_F(ProductboardPushTest, AMilestoneWithoutReferencesOrDatesGetsTheEmptyTextsAndNoEndDate)
{
    connect();
    storePlanningRepository();
    serveIssue(nullptr);
    productboard.enqueue("/features", featureAnswer("sf1", 200));

    EXPECT_TRUE(push(pbMilestone()).success());

    const Json data = productboard.requests().at(0).json()["data"];
    EXPECT_EQ(data["description"], "<p><b>Progress:</b> 0/0 points (0%)</p><p><b>Dates</b></p><ul>"
                                   "<li>Deadline: Not set (refinement phase)</li></ul><hr/>"
                                   "<p><b>Must Have (0/0 pts)</b></p><p><i>No issues added yet</i></p>");
    EXPECT_EQ(data["timeframe"], (Json{{"startDate", "2024-05-06"}}));
    EXPECT_TRUE(pushLog().contains("Timeframe: 2024-05-06 09:30:00.000 to null"));
    // A null body still gets the pair after two line breaks.
    EXPECT_EQ(github.requests().at(1).json()["body"],
              "\n\n<!-- kestrune:pb_feature_id:sf1 -->\n<!-- kestrune:pb_parent_id:pf1 -->");
}

TEST_F(ProductboardPushTest, TheStatusOfANewSubFeatureComesFromTheDialogOrFromTheMilestonesState)
{
    struct Case {
        const char* what;
        MilestoneState state;
        std::optional<ProductboardStatus> initial;
        QList<ProductboardStatus> statuses;
        std::optional<std::string> sentId;
        QString logged;
    };
    const Case cases[] = {
        {"active: first in progress",
         MilestoneState::active,
         std::nullopt,
         {pbStatus("p", "Planned"), pbStatus("b", "Building"), pbStatus("i", "In progress")},
         "b",
         "Status: Building"},
        {"at risk counts as in progress", MilestoneState::atRisk, std::nullopt, pbStatuses(), "s2",
         "Status: In progress"},
        {"completed: first done",
         MilestoneState::completed,
         std::nullopt,
         {pbStatus("i", "In progress"), pbStatus("r", "Released"), pbStatus("d", "Done")},
         "r",
         "Status: Released"},
        {"nothing qualifies, no planned fall-back",
         MilestoneState::completed,
         std::nullopt,
         {pbStatus("p", "Planned"), pbStatus("i", "In progress")},
         std::nullopt,
         "Status: none"},
        {"the dialog's choice wins", MilestoneState::completed, pbStatus("p", "Planned"), pbStatuses(), "p",
         "Status: Planned"},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        productboard.clearRequests();
        capture.clear();
        productboard.enqueue("/features", featureAnswer("sf1"));

        const MilestoneEntity milestone =
            pbMilestone({}, std::nullopt, {}, std::nullopt, c.state).copyWith({.id = QString::fromUtf8(c.what)});
        const SyncResult result = async::waitFor(service()->pushMilestone(
            milestone, QStringLiteral("pf1"), std::nullopt, c.initial, c.statuses, QStringLiteral("w1")));

        EXPECT_TRUE(result.success());
        const Json data = productboard.requests().at(0).json()["data"];
        if (c.sentId)
            EXPECT_EQ(data["status"], (Json{{"id", *c.sentId}}));
        else
            EXPECT_FALSE(data.contains("status"));
        EXPECT_TRUE(pushLog().contains(c.logged));
    }
}

TEST_F(ProductboardPushTest, AFailedUpdateMarksTheLinkAsErrorAndKeepsItsIds)
{
    connect();
    ProductboardMilestoneLinksCompanion existing{.id = QString("l1"),
                                                 .milestoneId = QString("m1"),
                                                 .pbSubFeatureId = QString("sf1"),
                                                 .pbFeatureId = QString("old-parent"),
                                                 .pbFeatureName = std::optional<QString>("Old"),
                                                 .lastSyncedAt = qint64(5),
                                                 .syncStatus = QString("synced")};
    async::waitFor(database->upsertProductboardLink(std::move(existing)));
    productboard.enqueue("/features/sf1", FakeResponse::json(404, Json{{"message", "Not found"}}));
    capture.clear();

    const SyncResult result = push(pbMilestone());

    const QString expected =
        QStringLiteral("ProductboardApiException: Failed to update feature: 404 - {\"message\":\"Not found\"}");
    EXPECT_FALSE(result.success());
    EXPECT_FALSE(result.created());
    EXPECT_EQ(result.error(), std::optional<QString>(expected));
    const std::optional<ProductboardMilestoneLink> row = link();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->id, "l1");
    EXPECT_EQ(row->pbSubFeatureId, "sf1");
    EXPECT_EQ(row->pbFeatureId, "old-parent");
    EXPECT_EQ(row->pbFeatureName, std::optional<QString>("Old"));
    EXPECT_EQ(row->syncStatus, "error");
    EXPECT_EQ(row->lastError, std::optional<QString>(expected));
    EXPECT_EQ(row->lastSyncedAt, clock.now().toMSecsSinceEpoch());
    const QStringList lines = pushLog();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "ERROR pushing Launch: " + expected);
    EXPECT_EQ(lines.last(), "Stack trace: not available");
    EXPECT_TRUE(github.requests().empty());
}

TEST_F(ProductboardPushTest, AFailedFirstPushLinksNothingAndTheNextOneLooksBeforeItCreates)
{
    connect();
    productboard.enqueue("/features", FakeResponse::json(500, Json{{"message", "boom"}}));

    const SyncResult result = push(pbMilestone());

    EXPECT_FALSE(result.success());
    EXPECT_EQ(
        result.error(),
        std::optional<QString>("ProductboardApiException: Failed to create sub-feature: 500 - {\"message\":\"boom\"}"));
    // What is stored only says that a creation was asked for.
    EXPECT_FALSE(async::waitFor(service()->getLink("m1")).has_value());
    ASSERT_TRUE(link().has_value());
    EXPECT_EQ(link()->pbSubFeatureId, "");

    productboard.clearRequests();
    productboard.enqueue("/features",
                         FakeResponse::json(200, Json{{"data", Json::array()}, {"links", {{"next", nullptr}}}}));
    productboard.enqueue("/features", featureAnswer("sf1"));
    EXPECT_TRUE(push(pbMilestone()).success());
    ASSERT_EQ(productboard.requests().size(), 2u);
    EXPECT_EQ(productboard.requests()[0].method, "GET");
    EXPECT_EQ(productboard.requests()[1].method, "POST");
    EXPECT_EQ(async::waitFor(service()->getLink("m1"))->pbSubFeatureId, "sf1");
}

TEST_F(ProductboardPushTest, APushWhoseCreationWasNeverConfirmedTakesOverWhatItMadeInsteadOfASecond)
{
    connect();
    storePlanningRepository();
    // Productboard makes the sub-feature, but its answer never reaches the application.
    productboard.enqueue("/features", FakeResponse::json(502, Json{{"message", "Bad Gateway"}}));
    EXPECT_FALSE(push(pbMilestone()).success());

    productboard.clearRequests();
    serveIssue("Body");
    const Json listed{{"data", Json::array({
                                   {{"id", "pf1"}, {"name", "Parent"}},
                                   {{"id", "elsewhere"}, {"name", "Launch"}},
                                   {{"id", "sf7"}, {"name", "Launch"}, {"parent", {{"feature", {{"id", "pf1"}}}}}},
                               })},
                      {"links", {{"next", nullptr}}}};
    productboard.enqueue("/features", FakeResponse::json(200, listed));
    productboard.enqueue("/features/sf7", FakeResponse::json(200, Json{{"data", {{"id", "sf7"}, {"name", "Launch"}}}}));
    capture.clear();

    const SyncResult result = push(pbMilestone());

    EXPECT_TRUE(result.success());
    EXPECT_TRUE(result.created());
    // No second creation: the one under the same parent and of the same name is updated, with the
    // status a first push gives.
    ASSERT_EQ(productboard.requests().size(), 2u);
    EXPECT_EQ(productboard.requests()[1].method, "PATCH");
    EXPECT_EQ(productboard.requests()[1].path, "/features/sf7");
    EXPECT_EQ(productboard.requests()[1].json()["data"]["status"], (Json{{"id", "s2"}}));
    ASSERT_TRUE(link().has_value());
    EXPECT_EQ(link()->pbSubFeatureId, "sf7");
    EXPECT_EQ(link()->syncStatus, "synced");
    // It is the milestone's first link: the markers go into the issue.
    ASSERT_EQ(github.requests().size(), 2u);
    EXPECT_EQ(github.requests()[1].json(),
              (Json{{"body", "Body\n\n<!-- kestrune:pb_feature_id:sf7 -->\n<!-- kestrune:pb_parent_id:pf1 -->"}}));
    EXPECT_TRUE(pushLog().contains("Updating the sub-feature an earlier push made: sf7"));
}

TEST_F(ProductboardPushTest, WithoutAConnectionNothingIsSent)
{
    struct Case {
        const char* what;
        bool row;  // a row saved with the empty token (disconnected)
    };
    for (const Case c : {Case{"no row", false}, Case{"disconnected", true}}) {
        SCOPED_TRACE(c.what);
        if (c.row)
            connect("w1", QString());
        capture.clear();

        const SyncResult result = push(pbMilestone());

        EXPECT_FALSE(result.success());
        EXPECT_FALSE(result.created());
        EXPECT_EQ(result.error(), std::optional<QString>("Productboard not configured"));
        EXPECT_EQ(pushLog(), (QStringList{"Pushing milestone: Launch (m1)", "ERROR: Productboard not configured"}));
        EXPECT_TRUE(productboard.requests().empty());
        EXPECT_FALSE(link().has_value());
    }
}

TEST_F(ProductboardPushTest, AnExistingSubFeatureMarkerIsReplacedAndTheParentMarkerPutRightAfterIt)
{
    connect();
    storePlanningRepository();
    serveIssue("Intro\n<!--kestrune:pb_feature_id:stale-->\nOutro");
    productboard.enqueue("/features", featureAnswer("sf\\1"));

    EXPECT_TRUE(push(pbMilestone()).created());

    EXPECT_EQ(github.requests().at(1).json()["body"],
              "Intro\n<!-- kestrune:pb_feature_id:sf\\1 -->\n<!-- kestrune:pb_parent_id:pf1 -->\nOutro");
}

TEST_F(ProductboardPushTest, AMarkerWriteThatCannotBeDoneOnlyWarns)
{
    struct Case {
        const char* milestoneId;
        const char* planningRepoId;  // p-none has no row
        QString warning;
        size_t gitHubRequests;
    };
    const Case cases[] = {
        {"m-none", "p-none", "WARNING: Could not find planning repo for milestone m-none", 0},
        {"m-owner", "p-no-owner", "WARNING: Planning repo missing owner or name", 0},
        {"m-refused", "p1", "WARNING: Failed to write Productboard metadata to GitHub: ", 1},
    };
    connect();
    storePlanningRepository();
    PlanningRepositoriesCompanion noOwner{.id = QString("p-no-owner"),
                                          .workspaceId = QString("w1"),
                                          .owner = std::optional<QString>(),
                                          .name = std::optional<QString>("plan")};
    async::waitFor(database->insertPlanningRepository(std::move(noOwner)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milestoneId);
        github.clearRequests();
        github.enqueue("/repos/acme/plan/issues/7", FakeResponse::json(403, Json{{"message", "Forbidden"}}));
        productboard.enqueue("/features", featureAnswer("sf1"));
        capture.clear();
        const MilestoneEntity milestone = pbMilestone().copyWith(
            {.id = QString::fromUtf8(c.milestoneId), .planningRepoId = QString::fromUtf8(c.planningRepoId)});

        const SyncResult result = push(milestone);

        EXPECT_TRUE(result.success());
        EXPECT_TRUE(result.created());
        EXPECT_TRUE(async::waitFor(database->getProductboardLinkByMilestone(milestone.id())).has_value());
        const QStringList lines = pushLog();
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[lines.size() - 2].startsWith(c.warning)) << lines.join("\n").toStdString();
        EXPECT_EQ(lines.last(), "SUCCESS: Pushed Launch -> sf1");
        EXPECT_EQ(github.requests().size(), c.gitHubRequests);
    }
}

TEST_F(ProductboardPushTest, ALinkedIdFromAnIssueBodyReachesThePathAsOneEncodedSegment)
{
    connect();
    ProductboardMilestoneLinksCompanion existing{.id = QString("l1"),
                                                 .milestoneId = QString("m1"),
                                                 .pbSubFeatureId = QString("../products?x=1"),
                                                 .pbFeatureId = QString("pf1"),
                                                 .lastSyncedAt = qint64(5),
                                                 .syncStatus = QString("synced")};
    async::waitFor(database->upsertProductboardLink(std::move(existing)));
    productboard.setHandler([](const RecordedRequest&) {
        return FakeResponse::json(200, Json{{"data", {{"id", "sf1"}, {"name", "Launch"}}}});
    });

    EXPECT_TRUE(push(pbMilestone()).success());

    ASSERT_EQ(productboard.requests().size(), 1u);
    EXPECT_EQ(productboard.requests()[0].path, "/features/..%2Fproducts%3Fx%3D1");
    EXPECT_TRUE(productboard.requests()[0].rawQuery.isEmpty());
}

}  // namespace
