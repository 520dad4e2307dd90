// The settings screen's QML over its view model, offscreen: the switcher's texts, a row tap that
// switches the workspace, and Disconnect through its question.
#include "core/theme/theme.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/settings/presentation/productboard_connection_card_view_model.h"
#include "features/settings/presentation/settings_view_model.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/ui/contrast.h"
#include "support/screen/screen_container.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QUrl screenUrl("qrc:/Kestrune/features/settings/presentation/SettingsScreen.qml");

TEST(SettingsScreen, ARowTapSwitchesAndDisconnectAsksFirst)
{
    ScreenContainer app;
    app.signedInAs("ghp_SettingsScreenToken", "octocat");
    auto repository = app.container().read(workspaceRepositoryProvider);
    const WorkspaceEntity first = async::waitFor(repository->createWorkspace("First"));
    const WorkspaceEntity second = async::waitFor(repository->createWorkspace("Second"));
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(first.id()));
    app.router().go("/settings");
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get(), QSize(1000, 1400)));

    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.workspace1"); }));
    EXPECT_EQ(ui.text("settings.currentName"), "First");
    EXPECT_EQ(ui.text("settings.connection"), "Connected as @octocat");
    EXPECT_TRUE(ui.isShown("settings.workspace0.check"));
    EXPECT_FALSE(ui.isShown("settings.workspace1.check"));
    EXPECT_TRUE(ui.isShown("settings.tryDemo"));
    ui.click("settings.workspace1");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("settings.currentName") == "Second"; }));
    EXPECT_EQ(app.container().read(selectedWorkspaceIdProvider), second.id());

    ui.click("settings.disconnect");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.cancelDisconnect"); }));
    ui.click("settings.cancelDisconnect");
    // Closed for good (its closing fade over), so that the next click reaches the card.
    ASSERT_TRUE(ui.waitUntil([&] {
        const QQuickItem* cancel = ui.find("settings.cancelDisconnect");
        return !cancel || !cancel->isVisible();
    }));
    EXPECT_EQ(app.count("workspaces"), 2);

    ui.click("settings.disconnect");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.confirmDisconnect"); }));
    ui.click("settings.confirmDisconnect");
    ASSERT_TRUE(ui.waitUntil([&] { return app.location() == "/onboarding" && app.count("workspaces") == 0; }));
    EXPECT_TRUE(ui.waitUntil([&] { return ui.text("settings.connection") == "Not connected"; }));
    EXPECT_TRUE(ui.waitUntil([&] { return ui.text("settings.currentName") == "None selected"; }));
    // Signed out, "Connect" with its log-in icon.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.connect"); }));
    EXPECT_EQ(ui.find("settings.connect")->property("glyph").toString(), QString(QChar(0xea77)));
}

// Signed in, with one workspace, "First", selected, on the settings page.
void atSettingsWithOneWorkspace(ScreenContainer& app)
{
    app.signedInAs("ghp_SettingsScreenToken", "octocat");
    const WorkspaceEntity first =
        async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("First"));
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(first.id()));
    app.router().go("/settings");
}

TEST(SettingsScreen, ADisconnectThatWaitsShowsItAndOneThatFailsSaysWhyWithTryAgain)
{
    ScreenContainer app;
    app.signedInAs("ghp_SettingsScreenToken", "octocat");
    async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("First"));
    app.router().go("/settings");
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get(), QSize(1000, 1400)));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.disconnect"); }));
    EXPECT_FALSE(ui.isShown("settings.disconnecting"));
    EXPECT_FALSE(ui.isShown("settings.disconnectError"));

    // The keychain answers late: the card says the Disconnect runs, and a second press does nothing.
    app.store->hold(MemorySecureStore::Operation::remove);
    app.store->setCondition(MemorySecureStore::Condition::locked);
    ui.click("settings.disconnect");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.confirmDisconnect"); }));
    ui.click("settings.confirmDisconnect");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.disconnecting"); }));
    EXPECT_FALSE(ui.find("settings.disconnect")->isEnabled());
    // The question closed for good (its fade over), so that the next click reaches the card.
    ASSERT_TRUE(ui.waitUntil([&] {
        const QQuickItem* confirm = ui.find("settings.confirmDisconnect");
        return !confirm || !confirm->isVisible();
    }));

    // The keychain is locked: still signed in, the reason, and "Try again".
    app.store->release();
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.disconnectError"); }));
    EXPECT_EQ(ui.text("settings.disconnectError.text"),
              "Could not disconnect. Your keyring is locked. Unlock it, then try again.");
    EXPECT_FALSE(ui.isShown("settings.disconnecting"));
    EXPECT_EQ(ui.text("settings.connection"), "Connected as @octocat");
    EXPECT_EQ(app.count("workspaces"), 1);

    // The unlock prompt is answered this time.
    ui.click("settings.retryDisconnect");
    ASSERT_TRUE(ui.waitUntil([&] { return app.location() == "/onboarding" && app.count("workspaces") == 0; }));
    EXPECT_TRUE(app.store->entries().isEmpty());
}

// The token field takes the text it was given on opening, and afterwards each token the card's view
// model changes to (the field is not bound, so that typing keeps working).
TEST(SettingsScreen, TheTokenFieldFollowsTheCard)
{
    ScreenContainer app;
    atSettingsWithOneWorkspace(app);
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get(), QSize(1000, 1400)));
    ProductboardConnectionCardViewModel* card = vm->productboardCard();
    card->toggleExpanded();
    ASSERT_TRUE(ui.waitUntil([&] { return ui.find("settings.productboard.token.input") != nullptr; }));

    card->setToken("pb-token-1");
    EXPECT_TRUE(ui.waitUntil([&] { return ui.text("settings.productboard.token.input") == "pb-token-1"; }));
}

// The demo's tinted labels read at 4.5:1 or more on what they are drawn on, in both themes: the
// header's badge, the row's badge, and the green connection text.
TEST(SettingsScreen, TheDemoLabelsAreReadable)
{
    ScreenContainer app;
    app.signedInAs("ghp_SettingsScreenToken", "octocat");
    async::waitFor(app.container().notifier(demoProvider)->generateDemoData());
    app.container()
        .notifier(selectedWorkspaceIdProvider)
        ->set(std::optional<QString>(QString(demo_seeds::kWorkspaceId)));
    app.router().go("/settings");
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get(), QSize(1000, 1400)));
    ASSERT_TRUE(ui.waitUntil(
        [&] { return ui.isShown("settings.currentDemoBadge") && ui.isShown("settings.workspace0.demoBadge"); }));
    const auto colour = [&](const char* name, const char* property) {
        return ui.find(name)->property(property).value<QColor>();
    };
    const auto over = [](QColor top, QColor bottom) { return ui::composite(top.rgba(), bottom.rgba()); };
    for (const bool dark : {false, true}) {
        ui.theme().setDark(dark, false);
        QCoreApplication::processEvents();
        const QColor card = colour("settings.workspaceCard", "color");
        const ui::Argb header = over(colour("settings.currentDemoBadge", "color"), card);
        EXPECT_GE(ui::contrastRatio(colour("settings.currentDemoBadge.text", "color").rgba(), header), 4.5) << dark;
        const ui::Argb row = over(colour("settings.workspace0.demoBadge", "color"), card);
        EXPECT_GE(ui::contrastRatio(colour("settings.workspace0.demoBadge.text", "color").rgba(), row), 4.5) << dark;
        const QColor githubCard = colour("settings.githubCard", "color");
        EXPECT_GE(ui::contrastRatio(colour("settings.connection", "color").rgba(), githubCard.rgba()), 4.5) << dark;
    }
}

// At a common window size the unfolded card reaches below the window: the page scrolls until the
// token field and the card's end are in view.
TEST(SettingsScreen, UnfoldingTheProductboardCardBringsItsFieldIntoView)
{
    ScreenContainer app;
    atSettingsWithOneWorkspace(app);
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenUrl, vm.get(), QSize(1280, 800)));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.productboard.header"); }));
    ui.click("settings.productboard.header");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("settings.productboard.connect"); }));
    const QQuickItem* card = ui.find("settings.productboardCard");
    const QQuickItem* field = ui.find("settings.productboard.token.input");
    ASSERT_TRUE(card && field);
    const qreal height = ui.window()->height();
    EXPECT_TRUE(ui.waitUntil([&] { return card->mapToScene(QPointF(0, card->height())).y() <= height; }));
    EXPECT_GE(field->mapToScene(QPointF(0, 0)).y(), 0);
    EXPECT_LE(field->mapToScene(QPointF(0, field->height())).y(), height);
}

}  // namespace
