// The whole window driven from the keyboard alone, as a user without a mouse: sign in with a
// token, close workspace set-up for the existing workspace, go to the Milestones tab, create a
// milestone (its commit date picked in the date picker), see it in the list after the planning
// sync, open it and come back. Each dialog gives the focus back to the control that opened it,
// with its ring.
#include "app.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/network/github_client.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fake_github.h"
#include "support/screen/screen_harness.h"
#include "support/temp_documents.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

class KeyboardWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The local data is the user's own, from an earlier session: nothing is cleared at sign-in.
        auto store = std::make_shared<MemorySecureStore>();
        async::waitFor(store->write(QString::fromLatin1(TokenStorage::localDataOwnerKey), QStringLiteral("ada")));
        github_.answer("GET /user", Json{{"login", "ada"}});
        github_.answer("GET /user/repos", Json::array({Json{{"full_name", "acme/api"}, {"private", false}}}));
        github_.answer("GET /user/orgs", Json::array());
        runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
                             githubClientProvider.overrideWithValue(github_.client)},
                            false);
        ASSERT_NE(runtime_->window(), nullptr);
        seed();
        ui_.attach(runtime_->window());
    }
    void TearDown() override
    {
        async::waitFor(runtime_->database->selectRaw("SELECT 1"));
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A workspace with one repository and its planning repository acme/plan.
    void seed()
    {
        AppDatabase& db = *runtime_->database;
        async::waitFor(db.insertWorkspace(WorkspacesCompanion{.id = "w1", .name = "Acme", .createdAt = 1}));
        async::waitFor(db.insertRepository(RepositoriesCompanion{.id = "r1",
                                                                 .workspaceId = "w1",
                                                                 .githubId = 1,
                                                                 .name = "api",
                                                                 .fullName = "acme/api",
                                                                 .url = "https://github.com/acme/api",
                                                                 .defaultBranch = "main"}));
        async::waitFor(
            db.insertPlanningRepository(PlanningRepositoriesCompanion{.id = "p1",
                                                                      .workspaceId = "w1",
                                                                      .owner = QStringLiteral("acme"),
                                                                      .name = QStringLiteral("plan"),
                                                                      .fullName = QStringLiteral("acme/plan")}));
    }

    QString location() const { return runtime_->app->router() ? runtime_->app->router()->location() : QString(); }
    bool at(const QString& where)
    {
        return ui_.waitUntil([&] { return location() == where; });
    }
    // Tab (or Shift+Tab) until `name` has the focus, with its ring when it draws one.
    ::testing::AssertionResult tabTo(const QString& name, bool backwards = false)
    {
        for (int i = 0; i < 80 && ui_.focused() != name; ++i)
            ui_.press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (ui_.focused() != name)
            return ::testing::AssertionFailure()
                   << "Tab never reached " << name.toStdString() << ", stopped at " << ui_.focused().toStdString();
        return ::testing::AssertionSuccess();
    }
    bool visualFocus(const QString& name) const
    {
        const QQuickItem* item = ui_.find(name);
        return item && item->hasActiveFocus() && item->property("visualFocus").toBool();
    }

    test::TempDocuments documents_;
    test::FakeGitHub github_;
    std::unique_ptr<AppRuntime> runtime_;
    test::ScreenHarness ui_;
};

TEST_F(KeyboardWalkTest, FromSignInToACreatedMilestoneAndBack)
{
    // Sign in: the token field, Return.
    ASSERT_TRUE(at("/onboarding"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("onboarding.token.input"); }));
    ASSERT_TRUE(tabTo("onboarding.token.input"));
    ui_.typeHere("ghp_KeyboardWalk0123456789abcdefghijklmn");
    ui_.press(Qt::Key_Return);
    // The data is ada's own: the sign-in opens its cockpit.
    ASSERT_TRUE(at("/"));
    EXPECT_EQ(github_.count("GET /user"), 1);

    // A workspace exists: set-up's close button leads to the cockpit.
    runtime_->app->router()->push("/workspace/setup");
    ASSERT_TRUE(at("/workspace/setup"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("workspaceSetup.close"); }));
    ASSERT_TRUE(tabTo("workspaceSetup.close"));
    EXPECT_TRUE(ui_.isShown("workspaceSetup.close.focusRing"));
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("cockpit.tile.0"); }));

    // The Milestones tab from the navigation bar.
    ASSERT_TRUE(tabTo("shell.destination1.tap"));
    EXPECT_TRUE(ui_.isShown("shell.destination1.focusRing") || ui_.find("shell.destination1.tap")->hasActiveFocus());
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(at("/planning"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("milestoneList.create"); }));

    // The create button: ring, Return opens the dialog with the title field focused.
    ASSERT_TRUE(tabTo("milestoneList.create"));
    EXPECT_TRUE(ui_.isShown("milestoneList.create.focusRing"));
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("createMilestone.title"); }));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.focused().startsWith("createMilestone.title"); }))
        << ui_.focused().toStdString();
    ui_.typeHere("Beta");

    // The commit date through the date picker: Return opens it, Return picks its day; the focus is
    // back on the date field, with its ring.
    ASSERT_TRUE(tabTo("createMilestone.commitDate"));
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("datePicker.ok"); }));
    ui_.press(Qt::Key_Right);
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("datePicker.ok"); }));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.focused() == "createMilestone.commitDate"; }));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("createMilestone.commitDate.focusRing"); }));
    EXPECT_FALSE(ui_.text("createMilestone.commitDate").endsWith("Set later"));

    // Create: the issue goes to GitHub (which has no milestone of that title yet), the planning
    // sync reads it back, the dialog closes and the focus is on the create button again.
    github_.answer("GET /repos/acme/plan/issues", Json::array());
    github_.answer("POST /repos/acme/plan/issues", Json{{"number", 9}}, 201);
    github_.hold("POST /repos/acme/plan/issues");
    ASSERT_TRUE(tabTo("createMilestone.create", true));
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(ui_.waitUntil([&] { return github_.count("POST /repos/acme/plan/issues") == 1; }));
    github_.answer("GET /repos/acme/plan/issues",
                   Json::array({Json{{"number", 9},
                                     {"title", "Beta"},
                                     {"state", "open"},
                                     {"body", "Commit: 2030-01-01\n\n## Must\n\n## Stretch\n"},
                                     {"labels", Json::array({Json{{"name", "pm:milestone"}}})}}}));
    github_.release();
    ASSERT_TRUE(ui_.waitUntil([&] { return !ui_.find("createMilestone"); }));
    EXPECT_EQ(github_.count("POST /repos/acme/plan/issues"), 1);
    const std::optional<Json> sent = github_.bodyOf("POST /repos/acme/plan/issues");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ((*sent)["title"], "Beta");
    EXPECT_TRUE(QString::fromStdString((*sent)["body"].get<std::string>()).startsWith("Commit: "));
    ASSERT_TRUE(ui_.waitUntil([&] { return visualFocus("milestoneList.create"); }));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.text("milestoneList.milestone.0.title") == "Beta"; }));

    // Open it from its tile and come back with Alt+Left.
    ASSERT_TRUE(tabTo("milestoneList.milestone.0.tap", true));
    ui_.press(Qt::Key_Return);
    ASSERT_TRUE(ui_.waitUntil([&] { return location().startsWith("/planning/milestone/"); }));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("milestoneDetail"); }));
    ui_.press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(at("/planning"));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.text("milestoneList.milestone.0.title") == "Beta"; }));
}

}  // namespace
}  // namespace kestrune
