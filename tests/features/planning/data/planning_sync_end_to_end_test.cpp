// A whole planning sync as the application wires it: the services from their providers, signed in,
// GitHub played by the loopback fake server with REST and GraphQL answers shaped like GitHub's, the
// keychain by an in-memory store and the database by a file in a temporary data folder. The
// velocity from the Project runs after it, as the planning sync does.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/network/github_endpoints.h"
#include "features/planning/data/planning_sync_service_provider.h"
#include "features/planning/data/velocity_service_provider.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fixed_clock.h"
#include "support/http/fake_http_server.h"
#include "support/log_capture.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace kestrune;
using namespace kestrune::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kEndToEndToken = QStringLiteral("ghp_PlanningSecretToken0123456789abcd");

const char* const kMilestoneBody = "Description: First public release\r\n"
                                   "Start: 2024-05-01\r\n"
                                   "Commit: 2024-06-14\r\n"
                                   "Target: 2024-06-28\r\n"
                                   "Owner: @alice\r\n"
                                   "\r\n"
                                   "## Must\r\n"
                                   "- acme/api#1 (3 pts) - Login endpoint\r\n"
                                   "- acme/api#2\r\n"
                                   "\r\n"
                                   "## Stretch\r\n"
                                   "<!-- Add stretch goal issues here in format: owner/repo#123 -->\r\n"
                                   "<!-- kestrune:pb_feature_id:pbf-77 -->\r\n"
                                   "<!-- kestrune:pb_parent_id:pbp-1 -->\r\n";

Json milestoneIssues()
{
    return Json::array({
        Json{{"id", 9001},
             {"number", 12},
             {"title", "Public beta"},
             {"state", "open"},
             {"labels", Json::array({Json{{"id", 1}, {"name", "pm:milestone"}, {"color", "5319e7"}}})},
             {"body", kMilestoneBody},
             {"html_url", "https://github.com/acme/plan/issues/12"}},
        Json{{"id", 9002},
             {"number", 13},
             {"title", "Broken dates"},
             {"state", "open"},
             {"labels", Json::array({Json{{"name", "pm:milestone"}}})},
             {"body", "Commit: 2024/06/14\n\n## Must\n- acme/api#1\n"}},
    });
}

Json referencedIssue(int number, const char* state, Json labels)
{
    return Json{{"id", 5000 + number},
                {"number", number},
                {"title", "Issue " + std::to_string(number)},
                {"state", state},
                {"labels", std::move(labels)},
                {"user", {{"login", "alice"}, {"avatar_url", "https://avatars.example/alice"}}},
                {"pull_request", nullptr}};
}

Json projectNode(Json inner)
{
    return Json{{"data", {{"node", std::move(inner)}}}};
}

}  // namespace

class PlanningSyncEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        github.setHandler([this](const RecordedRequest& request) {
            if (request.path == "/graphql")
                return graphqlAnswer(request.json().value("query", std::string()));
            const auto it = answers.find(request.path);
            return it != answers.end() ? it->second : FakeResponse::json(404, Json{{"message", "Not Found"}});
        });
        async::waitFor(container.notifier(authStateProvider)->signInWithToken(kEndToEndToken));
    }
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(capture, kEndToEndToken); }

    FakeResponse graphqlAnswer(const std::string& query)
    {
        if (query.find("pageInfo") != std::string::npos) {
            const Json item{
                {"content", {{"number", 2}, {"repository", {{"owner", {{"login", "acme"}}}, {"name", "api"}}}}},
                {"fieldValues",
                 {{"nodes",
                   Json::array({Json::object(), Json{{"number", 5.0}, {"field", {{"name", "Story Points"}}}}})}}}};
            return FakeResponse::json(
                200, projectNode({{"items",
                                   {{"pageInfo", {{"hasNextPage", false}, {"endCursor", "Y3Vyc29yOjE="}}},
                                    {"nodes", Json::array({item})}}}}));
        }
        if (query.find("completedIterations") != std::string::npos) {
            const Json iteration{{"id", "it-1"}, {"title", "Sprint 1"}, {"startDate", "2024-04-22"}, {"duration", 14}};
            const Json running{{"id", "it-2"}, {"title", "Sprint 2"}, {"startDate", "2024-05-06"}, {"duration", 14}};
            const Json field{
                {"id", "PVTIF_1"},
                {"name", "Iteration"},
                {"configuration",
                 {{"iterations", Json::array({running})}, {"completedIterations", Json::array({iteration})}}}};
            return FakeResponse::json(200,
                                      projectNode({{"id", "PVT_1"},
                                                   {"title", "Roadmap"},
                                                   {"fields", {{"nodes", Json::array({Json::object(), field})}}}}));
        }
        auto item = [](int number, const char* state, double points) {
            return Json{{"id", "PVTI_" + std::to_string(number)},
                        {"content",
                         {{"id", "I_" + std::to_string(number)},
                          {"number", number},
                          {"title", "Issue"},
                          {"state", state},
                          {"repository", {{"owner", {{"login", "acme"}}}, {"name", "api"}}}}},
                        {"fieldValues",
                         {{"nodes", Json::array({Json{{"iterationId", "it-1"}},
                                                 Json{{"number", points}, {"field", {{"name", "Story Points"}}}}})}}}};
        };
        return FakeResponse::json(
            200, projectNode({{"items", {{"nodes", Json::array({item(1, "CLOSED", 3), item(2, "OPEN", 5)})}}}}));
    }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 8, 9, 30, 0, 0)};
    LogCapture capture;
    FakeHttpServer github;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ProviderContainer container{{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    }};
    std::map<QByteArray, FakeResponse> answers{
        {"/repos/acme/plan/issues", FakeResponse::json(200, milestoneIssues())},
        {"/repos/acme/api/issues/1", FakeResponse::json(200, referencedIssue(1, "closed", Json::array()))},
        {"/repos/acme/api/issues/2",
         FakeResponse::json(200, referencedIssue(2, "open", Json::array({Json{{"id", 7}, {"name", "Blocked"}}})))},
        {"/repos/acme/api/issues/1/timeline",
         FakeResponse::json(
             200, Json::array({Json{{"event", "labeled"}, {"label", {{"name", "bug"}}}},
                               Json{{"event", "commented"},
                                    {"id", 1},
                                    {"user", {{"login", "bob"}, {"avatar_url", "https://avatars.example/bob"}}},
                                    {"created_at", "2024-05-02T10:00:00Z"},
                                    {"body", "Looking into it"}}}))},
        {"/repos/acme/api/issues/2/timeline", FakeResponse::json(200, Json::array())},
    };
};

TEST_F(PlanningSyncEndToEndTest, SyncsMilestonesReferencesActivityLinksAndVelocityFromGitHub)
{
    std::shared_ptr<PlanningSyncService> service = container.read(planningSyncServiceProvider);
    std::vector<QString> reports;
    async::waitFor(
        service->syncPlanningData([&reports](const PlanningSyncProgress& p) { reports.push_back(p.message()); }, "acme",
                                  "plan", "p1", QStringLiteral("PVT_1")));
    async::waitFor(container.read(velocityServiceProvider)->syncVelocityFromProject("p1", "PVT_1"));

    EXPECT_EQ(reports, (std::vector<QString>{"Fetching milestones...", "Parsing 2 milestones...",
                                             "Resolving issue references..."}));

    std::shared_ptr<PlanningDataRepository> planning = container.read(planningDataRepositoryProvider);
    const QList<MilestoneEntity> milestones = async::waitFor(planning->getMilestonesByPlanningRepo("p1"));
    ASSERT_EQ(milestones.size(), 1);
    const MilestoneEntity& beta = milestones.front();
    EXPECT_EQ(beta.issueNumber(), 12);
    EXPECT_EQ(beta.title(), "Public beta");
    EXPECT_EQ(beta.description(), "First public release");
    EXPECT_EQ(beta.commitDate(), localTime(2024, 6, 14));
    EXPECT_EQ(beta.owner(), "alice");
    ASSERT_EQ(beta.issueReferences().size(), 2);
    const IssueReferenceEntity first = beta.issueReferences().at(0);
    const IssueReferenceEntity second = beta.issueReferences().at(1);
    EXPECT_EQ(first.state(), IssueState::closed);
    EXPECT_EQ(first.title(), "Issue 1");
    EXPECT_EQ(first.storyPoints(), 3);
    EXPECT_FALSE(first.isBlocked());
    EXPECT_EQ(second.state(), IssueState::open);
    EXPECT_EQ(second.storyPoints(), 5);
    EXPECT_TRUE(second.isBlocked());

    const std::vector<IssueActivity> activity = async::waitFor(database->getIssueActivitiesByReference(first.id()));
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity.front().actorLogin, "bob");
    EXPECT_EQ(activity.front().activityType, "comment");

    const std::optional<ProductboardMilestoneLink> link =
        async::waitFor(database->getProductboardLinkByMilestone(beta.id()));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->pbSubFeatureId, "pbf-77");
    EXPECT_EQ(link->pbFeatureId, "pbp-1");

    // Sprint 1 ended on 6 May; Sprint 2 is still running.
    const QList<VelocitySnapshotEntity> snapshots = async::waitFor(planning->getVelocitySnapshots("p1"));
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots.front().iterationName(), "Sprint 1");
    EXPECT_EQ(snapshots.front().startDate(), localTime(2024, 4, 22));
    EXPECT_EQ(snapshots.front().endDate(), localTime(2024, 5, 6));
    EXPECT_EQ(snapshots.front().plannedPoints(), 8);
    EXPECT_EQ(snapshots.front().completedPoints(), 3);
    EXPECT_DOUBLE_EQ(snapshots.front().velocity(), 0.3);

    std::vector<std::string> lines;
    for (const RecordedRequest& request : github.requests()) {
        std::string line = request.method.toStdString() + " " + request.path.toStdString();
        if (!request.rawQuery.isEmpty())
            line += "?" + request.rawQuery.toStdString();
        lines.push_back(line);
        EXPECT_EQ(request.header("Authorization"), "Bearer " + kEndToEndToken.toUtf8()) << line;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GET /repos/acme/plan/issues?labels=pm%3Amilestone&state=all&page=1&per_page=100",
                         "POST /graphql",
                         "GET /repos/acme/api/issues/1",
                         "GET /repos/acme/api/issues/1/timeline?page=1&per_page=100",
                         "GET /repos/acme/api/issues/2",
                         "GET /repos/acme/api/issues/2/timeline?page=1&per_page=100",
                         "POST /graphql",
                         "POST /graphql",
                     }));
}
