// A planning sync as the application runs it, signed in, against a loopback GitHub that answers,
// then holds a lookup, then says one issue is gone, then fails every request after the issue list
// (with a server error, by silence until the time-out, and by refusing connections): the
// references keep what the last sync resolved, and the run says how many it could not refresh.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/network/api_http_client.h"
#include "core/network/api_interceptor.h"
#include "core/network/github_endpoints.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "planning_container_fixture.h"
#include "platform/storage/memory_secure_store.h"
#include "support/http/fake_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace kestrune::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

const QString kToken = QStringLiteral("ghp_FailingGitHubSecretToken0123456789");

const char* const kBody = "Commit: 2024-06-14\n\n## Must\n- acme/api#1 (3 pts)\n- acme/api#2\n- acme/api#3\n\n"
                          "## Stretch\n- acme/api#4\n";

Json referencedIssue(int number, const char* state, Json labels = Json::array())
{
    return Json{{"number", number},
                {"title", "Issue " + std::to_string(number)},
                {"state", state},
                {"labels", std::move(labels)}};
}

// The Project gives issue 2 its points.
Json projectPoints()
{
    const Json item{{"content", {{"number", 2}, {"repository", {{"owner", {{"login", "acme"}}}, {"name", "api"}}}}},
                    {"fieldValues", {{"nodes", Json::array({Json{{"number", 5}, {"field", {{"name", "Points"}}}}})}}}};
    return Json{
        {"data",
         {{"node",
           {{"items",
             {{"pageInfo", {{"hasNextPage", false}, {"endCursor", nullptr}}}, {"nodes", Json::array({item})}}}}}}}};
}

// What a test compares of a milestone's references: everything a lookup resolves.
QStringList resolution(const MilestoneEntity& milestone)
{
    QStringList lines;
    for (const IssueReferenceEntity& r : milestone.issueReferences()) {
        lines << QStringLiteral("%1 %2 %3 \"%4\" %5 %6")
                     .arg(r.section().name(), r.fullReference(),
                          r.state() ? r.state()->name() : QStringLiteral("unresolved"),
                          r.title().value_or(QStringLiteral("-")),
                          r.storyPoints() ? QString::number(*r.storyPoints()) : QStringLiteral("no points"),
                          r.isBlocked() ? QStringLiteral("blocked") : QStringLiteral("not blocked"));
    }
    return lines;
}

enum class Failure { none, serverError, silence, refused };

class PlanningSyncFailingGitHubTest : public PlanningContainerTest {
protected:
    PlanningSyncFailingGitHubTest()
    {
        container = makeContainer({
            secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
            gitHubEndpointsProvider.overrideWithValue(endpoints),
            // GitHub's client as the application makes it, but giving up on silence within a second.
            apiHttpClientProvider.overrideWith([this](Ref& ref) {
                HttpClientOptions options = apiHttpClientOptions(endpoints);
                options.timeout = 1000ms;
                auto client = std::make_shared<HttpClient>(options);
                client->addInterceptor(std::make_shared<AuthInterceptor>(ref, endpoints));
                client->addInterceptor(std::make_shared<RateLimitInterceptor>());
                client->addInterceptor(std::make_shared<LoggingInterceptor>());
                return client;
            }),
        });
    }

    void SetUp() override
    {
        github.setHandler([this](const RecordedRequest& request) { return answer(request); });
        async::waitFor(container->notifier(authStateProvider)->signInWithToken(kToken));
        storeWorkspace("w1");
        storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan", QStringLiteral("PVT_1"));
        select("w1");
        milestonesWatch = container->listen(milestonesProvider, [](const AsyncValue<QList<MilestoneEntity>>&) {});
        // Once the issue list is in, GitHub goes away if the test says so.
        syncWatch = container->listen(planningSyncProvider, [this](const PlanningSyncState& state) {
            if (failure == Failure::refused && state.progress() && state.progress()->current() == 1)
                github.stopListening();
        });
    }
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(capture, kToken); }

    FakeResponse answer(const RecordedRequest& request)
    {
        if (request.path == "/repos/acme/plan/issues") {
            return FakeResponse::json(
                200, Json::array({Json{{"number", 12}, {"title", "Beta"}, {"body", kBody}, {"state", "open"}}}));
        }
        if (failure == Failure::serverError)
            return FakeResponse::json(500, Json{{"message", "Server Error"}});
        if (failure == Failure::silence)
            return FakeResponse::silence();
        if (request.path == "/graphql") {
            const std::string query = request.json().value("query", std::string());
            if (query.find("pageInfo") != std::string::npos)
                return FakeResponse::json(200, projectPoints());
            return FakeResponse::json(200, Json{{"data", {{"node", nullptr}}}});
        }
        if (request.path.endsWith("/timeline"))
            return FakeResponse::json(200, Json::array());
        if (request.path == "/repos/acme/api/issues/1")
            return FakeResponse::json(200, referencedIssue(1, "closed"));
        if (request.path == "/repos/acme/api/issues/2")
            return FakeResponse::json(200, referencedIssue(2, "open", Json::array({Json{{"name", "Blocked"}}})));
        if (request.path == "/repos/acme/api/issues/3" && !issueThreeGone)
            return FakeResponse::json(200, referencedIssue(3, "closed"));
        if (request.path == "/repos/acme/api/issues/4")
            return FakeResponse::json(200, referencedIssue(4, "open"));
        return FakeResponse::json(404, Json{{"message", "Not Found"}});
    }

    MilestoneEntity storedMilestone()
    {
        const QList<MilestoneEntity> milestones = async::waitFor(planning->getMilestonesByPlanningRepo("p1"));
        if (milestones.size() != 1)
            throw std::runtime_error("expected one stored milestone, found " + std::to_string(milestones.size()));
        return milestones.front();
    }

    PlanningSyncState syncOnce()
    {
        async::waitFor(container->notifier(planningSyncProvider)->sync());
        return container->notifier(planningSyncProvider)->state();
    }

    FakeHttpServer github;
    GitHubEndpoints endpoints{github.baseUrl(), github.baseUrl() + "/graphql"};
    Failure failure = Failure::none;
    bool issueThreeGone = false;
    Subscription milestonesWatch;
    Subscription syncWatch;
};

const QString kUnrefreshedLine = QStringLiteral("[Planning Sync] 4 issue references could not be refreshed");

TEST_F(PlanningSyncFailingGitHubTest, ReferencesKeepWhatGitHubFailedToRefreshAndOnlyAGoneIssueIsUnresolved)
{
    // A first sync resolves everything: line points first, then the Project's.
    const PlanningSyncState first = syncOnce();
    EXPECT_EQ(first.error(), std::nullopt);
    EXPECT_EQ(first.unrefreshedReferences(), 0);
    const QStringList resolved{
        "must acme/api#1 closed \"Issue 1\" 3 not blocked",
        "must acme/api#2 open \"Issue 2\" 5 blocked",
        "must acme/api#3 closed \"Issue 3\" no points not blocked",
        "stretch acme/api#4 open \"Issue 4\" no points not blocked",
    };
    EXPECT_EQ(resolution(storedMilestone()), resolved);
    const double progress = storedMilestone().mustProgress();
    EXPECT_DOUBLE_EQ(progress, 0.375);  // 3 of 8 points
    const MilestoneState state = storedMilestone().state();

    // While a lookup is held, the milestone reads as before: the new references carry it.
    github.hold("/repos/acme/api/issues/2");
    QCoro::Task<> held = container->notifier(planningSyncProvider)->sync();
    ASSERT_TRUE(waitUntil([&] { return github.heldCount() == 1; }));
    EXPECT_EQ(resolution(storedMilestone()), resolved);
    EXPECT_DOUBLE_EQ(storedMilestone().mustProgress(), progress);
    const AsyncValue<QList<MilestoneEntity>> shown = container->read(milestonesProvider);
    ASSERT_TRUE(shown.hasData());
    ASSERT_EQ(shown.requireValue().size(), 1);
    EXPECT_DOUBLE_EQ(shown.requireValue().front().mustProgress(), progress);
    github.release("/repos/acme/api/issues/2");
    async::waitFor(std::move(held));
    EXPECT_EQ(resolution(storedMilestone()), resolved);

    // GitHub says issue 3 is gone: that one reference is unresolved, and nothing counts as unrefreshed.
    issueThreeGone = true;
    capture.clear();
    EXPECT_EQ(syncOnce().unrefreshedReferences(), 0);
    QStringList afterGone = resolved;
    afterGone[2] = "must acme/api#3 unresolved \"-\" no points not blocked";
    EXPECT_EQ(resolution(storedMilestone()), afterGone);
    EXPECT_FALSE(capture.anyContains("could not be refreshed"));

    // Every request after the issue list fails: nothing the last sync found is lost.
    const struct {
        Failure kind;
        const char* name;
        const char* error;
    } failures[] = {{Failure::serverError, "500", "bad response"},
                    {Failure::silence, "time-out", "timeout"},
                    {Failure::refused, "connection refused", "connection"}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        failure = f.kind;
        capture.clear();

        const PlanningSyncState after = syncOnce();

        EXPECT_FALSE(after.isSyncing());
        EXPECT_EQ(after.error(), std::nullopt);
        EXPECT_EQ(after.unrefreshedReferences(), 4);
        EXPECT_TRUE(capture.contains(kUnrefreshedLine));
        EXPECT_TRUE(capture.anyContains(QStringLiteral("[Planning Sync] Could not resolve acme/api#1: HttpError [%1]")
                                            .arg(QLatin1StringView(f.error))));
        EXPECT_EQ(resolution(storedMilestone()), afterGone);
        EXPECT_EQ(storedMilestone().state(), state);
    }
}

}  // namespace
}  // namespace kestrune::test
