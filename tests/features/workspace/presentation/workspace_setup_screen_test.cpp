// The workspace setup screen's QML over its view model, offscreen: ticking a row shows the count,
// creating without a name shows the error card, and a named workspace with a ticked row is created.
#include "features/workspace/presentation/workspace_setup_view_model.h"
#include "support/screen/screen_container.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;
using Json = nlohmann::ordered_json;

namespace {

TEST(WorkspaceSetupScreen, TickingNamingAndCreating)
{
    ScreenContainer app;
    app.signedInAs("ghp_SetupScreenToken");
    app.github.setHandler([](const RecordedRequest&) {
        return FakeResponse::json(200, Json::array({Json{{"id", 7},
                                                         {"name", "api"},
                                                         {"full_name", "octo/api"},
                                                         {"html_url", "https://github.com/octo/api"},
                                                         {"description", "The API"},
                                                         {"private", true}}}));
    });
    app.router().push("/workspace/setup");
    WorkspaceSetupViewModel vm(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(QUrl("qrc:/Kestrune/features/workspace/presentation/WorkspaceSetupScreen.qml"), &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("workspaceSetup.repository0"); }));
    EXPECT_FALSE(ui.isShown("workspaceSetup.selectedChip"));

    ui.click("workspaceSetup.repository0");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("workspaceSetup.selectedChip"); }));
    EXPECT_EQ(ui.text("workspaceSetup.selectedChip"), "1 selected");

    ui.click("workspaceSetup.create");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("workspaceSetup.errorCard"); }));
    EXPECT_EQ(ui.text("workspaceSetup.error"), "Please enter a workspace name");
    // The error can be selected with the mouse and copied.
    EXPECT_EQ(ui.copyByMouse("workspaceSetup.error"), ui.text("workspaceSetup.error"));

    ui.type("workspaceSetup.name.input", "Core");
    ui.click("workspaceSetup.create");
    ASSERT_TRUE(ui.waitUntil([&] { return app.location() == "/"; }));
    EXPECT_EQ(app.count("repositories"), 1);
}

}  // namespace
