// A create whose answer never came back, against a loopback GitHub that keeps the issues it is
// asked to make: the create of the same milestone after a restart makes no second issue.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/planning_providers.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fixed_clock.h"
#include "support/http/fake_http_server.h"
#include "support/log_capture.h"
#include "support/temp_data_folder.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrune::test {
namespace {

using Json = nlohmann::ordered_json;

class InterruptedCreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        github.setHandler([this](const RecordedRequest& request) {
            if (request.path != "/repos/acme/plan/issues")
                return FakeResponse::json(404, Json{{"message", "Not Found"}});
            if (request.method == "GET")
                return FakeResponse::json(200, Json(issues));
            Json made = request.json();
            made["number"] = static_cast<qint64>(issues.size()) + 1;
            made["state"] = "open";
            issues.push_back(made);
            // The issue is made; its answer is lost with the application that asked.
            return answerCreates ? FakeResponse::json(201, made) : FakeResponse::silence();
        });
    }

    // A new start of the application: its own container over the same database file.
    std::unique_ptr<ProviderContainer> start()
    {
        auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            secureStoreProvider.overrideWithValue(store),
            gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
            databaseProvider.overrideWithValue(database),
            planningRepoInfoProvider.overrideWith(
                [](Ref&) { return std::optional(PlanningRepoInfo({.owner = "acme", .repo = "plan"})); }),
        });
        async::waitFor(container->notifier(authStateProvider)->signInWithToken("ghp_InterruptedCreate0123456789ab"));
        return container;
    }

    std::unique_ptr<CreateMilestoneViewModel> dialog(ProviderContainer& container, const QString& title)
    {
        auto vm = std::make_unique<CreateMilestoneViewModel>(container, [this] { ++syncs; });
        vm->setTitle(title);
        vm->setCommitDate(QDate(2026, 4, 1));
        return vm;
    }

    qsizetype creates() const
    {
        qsizetype count = 0;
        for (const RecordedRequest& request : github.requests())
            count += request.method == "POST" ? 1 : 0;
        return count;
    }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2026, 3, 10, 9, 30)};
    LogCapture capture;
    FakeHttpServer github;
    std::shared_ptr<SecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    std::vector<Json> issues;
    bool answerCreates = false;
    int syncs = 0;
};

TEST_F(InterruptedCreateTest, ACreateWhoseAnswerNeverCameIsNotMadeAgain)
{
    auto first = start();
    auto closed = dialog(*first, "v1.0 Release");
    closed->create();
    ASSERT_TRUE(waitUntil([&] { return issues.size() == 1; }));
    // The application goes before GitHub's answer.
    closed.reset();
    answerCreates = true;
    auto restarted = start();
    auto vm = dialog(*restarted, "v1.0 Release");
    QSignalSpy finished(vm.get(), &CreateMilestoneViewModel::finished);
    async::waitFor(vm->createMilestone());

    EXPECT_EQ(issues.size(), 1u);
    EXPECT_EQ(creates(), 1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(syncs, 1);

    // The same title with other dates is another milestone's: refused, and not made either.
    auto other = dialog(*restarted, "v1.0 Release");
    other->setCommitDate(QDate(2026, 5, 1));
    async::waitFor(other->createMilestone());
    EXPECT_EQ(other->errorText(),
              "Exception: A milestone titled \"v1.0 Release\" already exists as issue #1; choose another title or "
              "edit that milestone");
    EXPECT_EQ(creates(), 1);

    // Another title is created as ever.
    auto next = dialog(*restarted, "v1.1");
    async::waitFor(next->createMilestone());
    EXPECT_EQ(issues.size(), 2u);

    // The request of the first start ends, without anyone left to tell.
    github.stopListening();
    EXPECT_TRUE(waitUntil([&] { return capture.anyContains("[GitHub API] Error"); }));
    EXPECT_EQ(syncs, 2);
}

}  // namespace
}  // namespace kestrune::test
