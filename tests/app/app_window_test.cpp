// The application window offscreen: start-up without touching the database, asynchronous parts
// made between frames, the shell and its navigation bar (Tab reaches it after the page), pushed
// pages covering the bar, the page for unmatched locations, the message bar, the keyboard's and
// mouse's back, Ctrl+Q, and the memory of a page that was left released once the page is gone.
#include "app.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/routing/app_routes.h"
#include "core/routing/not_found_view_model.h"
#include "core/routing/placeholder_view_model.h"
#include "core/routing/screen_registry.h"
#include "features/planning/presentation/capacity_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/settings/data/disconnect_controller.h"
#include "features/settings/data/local_data_record.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/storage/keychain_secure_store.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/memory_release.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/window_frame.h"
#include "support/fake_github.h"
#include "support/fake_keychain_backend.h"
#include "support/screen/screen_harness.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace kestrune;

namespace {

class AppWindowTest : public ::testing::Test {
protected:
    void start(bool signedIn)
    {
        auto store = std::make_shared<MemorySecureStore>();
        if (signedIn)
            async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_test"));
        // GitHub in process: a page that lists the user's repositories must not reach the network.
        github_.answer("GET /user/repos", nlohmann::ordered_json::array({{{"full_name", "acme/api"}}}));
        github_.answer("GET /user/orgs", nlohmann::ordered_json::array());
        runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
                             githubClientProvider.overrideWithValue(github_.client)},
                            false);
        ASSERT_NE(runtime_->window(), nullptr);
        ui_.attach(runtime_->window());
    }
    void TearDown() override
    {
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    routing::Router& router() { return *runtime_->app->router(); }
    bool at(const QString& location)
    {
        return ui_.waitUntil([&] { return runtime_->app->router() && router().location() == location; });
    }
    int selectedTab() { return ui_.find("shell.navigationBar")->property("currentIndex").toInt(); }

    test::TempDataFolder dataFolder_;
    test::FakeGitHub github_;
    std::unique_ptr<AppRuntime> runtime_;
    test::ScreenHarness ui_;
};

TEST_F(AppWindowTest, StartingCreatesNoDatabaseFileUntilTheFirstQuery)
{
    // The sign-in page reads nothing stored (the cockpit at "/" reads the workspaces at once).
    start(false);
    ASSERT_TRUE(at("/onboarding"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("onboarding"); }));
    const QString file = dataFolder_.filePath("kestrune.sqlite");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(async::waitFor(runtime_->database->getWorkspaceById("none")).has_value());
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(AppWindowTest, UntilTheStoredSignInIsReadTheStartScreenShowsNotTheSignInPage)
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_test"));
    // The keychain answers late, as a slow or frozen one does.
    store->hold(MemorySecureStore::Operation::read);
    runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store))}, false);
    ASSERT_NE(runtime_->window(), nullptr);
    ui_.attach(runtime_->window());
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("start.progress"); }));
    EXPECT_EQ(runtime_->app->router(), nullptr);
    EXPECT_FALSE(ui_.isShown("onboarding"));

    store->release();
    ASSERT_TRUE(at("/"));
    EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("start"); }));
}

TEST_F(AppWindowTest, AStartThatCannotFinishAnEarlierDisconnectSaysWhyAndTriesAgain)
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_test"));
    store->setCondition(MemorySecureStore::Condition::locked);
    writeLocalDataRecord(LocalDataRecord{.owner = QStringLiteral("octocat"), .disconnecting = true});
    runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store))}, false);
    ASSERT_NE(runtime_->window(), nullptr);
    ui_.attach(runtime_->window());
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("start.problem"); }));
    EXPECT_EQ(ui_.text("start.problem"), "Could not disconnect. Your keyring is locked. Unlock it, then try again.");
    EXPECT_FALSE(ui_.isShown("start.progress"));

    // The unlock prompt is answered: the Disconnect ends, and the sign-in page follows.
    ui_.click("start.retry");
    ASSERT_TRUE(at("/onboarding"));
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_FALSE(readLocalDataRecord().disconnecting);
}

TEST_F(AppWindowTest, ADisconnectThatStoppedAfterARemovalShowsNothingButTheScreenThatFinishesIt)
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_test"));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), "octocat"));
    runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store))}, false);
    ASSERT_NE(runtime_->window(), nullptr);
    ui_.attach(runtime_->window());
    ASSERT_TRUE(at("/"));

    // The login is gone when the token's delete fails.
    store->hold(MemorySecureStore::Operation::remove, QString::fromLatin1(TokenStorage::githubTokenKey));
    async::startDetached(runtime_->container->notifier(disconnectControllerProvider)->disconnect(), "disconnect");
    ASSERT_TRUE(ui_.waitUntil([&] { return store->waiting() == 1; }));
    store->failHeld();
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("start.problem"); }));
    EXPECT_EQ(ui_.text("start.title"), "Disconnect not finished");
    EXPECT_EQ(ui_.text("start.problem"),
              "Could not disconnect. The keyring could not be reached. Make sure it is running, then try again.");
    EXPECT_EQ(ui_.text("start.left"), "Still on this computer: the GitHub sign-in.");
    EXPECT_FALSE(ui_.isShown("app.pages")) << "the pages can still be used";
    EXPECT_EQ(router().location(), "/");

    ui_.click("start.retry");
    ASSERT_TRUE(at("/onboarding"));
    EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("start") && ui_.isShown("onboarding"); }));
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_FALSE(readLocalDataRecord().disconnecting);
}

TEST_F(AppWindowTest, WhileAKeychainCallWaitsOnTheUnlockPromptTheWindowSaysTheKeyringIsLocked)
{
    // The keychain as a desktop with its unlock prompt has it: the start's token read opens it.
    auto backend = std::make_shared<test::FakeKeychainBackend>();
    backend->put(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_test");
    backend->setState(test::FakeKeychainBackend::State::locked);
    backend->showPrompts();
    auto store = std::make_shared<KeychainSecureStore>("KestruneTest", std::chrono::milliseconds(300), backend);
    runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store))}, false);
    ASSERT_NE(runtime_->window(), nullptr);
    ui_.attach(runtime_->window());
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("app.keyringPrompt"); }));
    EXPECT_EQ(ui_.text("app.keyringPrompt.text"),
              "Your keyring is locked. Unlock it in the prompt your desktop shows, and Kestrune goes on.");
    EXPECT_TRUE(ui_.isShown("start.progress"));
    EXPECT_EQ(runtime_->app->router(), nullptr);

    // The user unlocks: the read completes, and the signed-in window follows.
    backend->answerPrompt(true);
    ASSERT_TRUE(at("/"));
    EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("app.keyringPrompt"); }));
}

TEST_F(AppWindowTest, WithoutATokenTheOnboardingRouteShows)
{
    start(false);
    ASSERT_TRUE(at("/onboarding"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("onboarding.connect"); }));
    EXPECT_FALSE(ui_.isShown("shell.navigationBar"));
    EXPECT_EQ(runtime_->window()->title(), "Kestrune");
}

TEST_F(AppWindowTest, TheWindowOpensWithinItsScreensFreeAreaCentred)
{
    start(false);
    QQuickWindow* window = runtime_->window();
    QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    const QRect expected = ui::firstWindowGeometry(screen->availableGeometry(), QSize(1280, 800), QSize(640, 400));
    EXPECT_EQ(window->geometry(), expected);
    EXPECT_EQ(window->minimumSize(), QSize(640, 400));
    // The offscreen screen is smaller than the preferred size: the window is too.
    EXPECT_LE(window->width(), screen->availableGeometry().width());
    EXPECT_LE(window->height(), screen->availableGeometry().height());
}

TEST_F(AppWindowTest, WhatIsMadeAheadIsMadeBetweenTheWindowsFrames)
{
    // Lists make the rows just out of view ahead, asynchronously, as an asynchronous loader does;
    // without the window's incubation controller the engine would make them at once, inside the
    // frame that scrolls.
    start(false);
    QQmlComponent component(runtime_->engine.get());
    component.setData("import QtQuick\nLoader { asynchronous: true; sourceComponent: Component { Item {} } }", QUrl());
    std::unique_ptr<QObject> loader(component.create());
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->property("item").value<QObject*>(), nullptr);
    qobject_cast<QQuickItem*>(loader.get())->setParentItem(runtime_->window()->contentItem());
    EXPECT_TRUE(ui_.waitUntil([&] { return loader->property("item").value<QObject*>() != nullptr; }));
}

TEST_F(AppWindowTest, TabsOfTheBarGoToTheirPages)
{
    start(true);
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.destination1"); }));
    EXPECT_EQ(ui_.text("shell.destination0.label"), "Dashboard");
    ui_.click("shell.destination1");
    ASSERT_TRUE(at("/planning"));
    EXPECT_TRUE(ui_.waitUntil([&] { return selectedTab() == 1 && ui_.isShown("milestoneList"); }));
    ui_.click("shell.destination2");
    ASSERT_TRUE(at("/settings"));
    EXPECT_TRUE(ui_.waitUntil([&] { return selectedTab() == 2 && ui_.isShown("settings.githubCard"); }));
}

// To a screen reader the bar is a list of tabs: the press action of a tab goes to its page, and
// the selected tab follows, also where the location changed without the bar.
TEST_F(AppWindowTest, TheBarsTabsTellAScreenReaderWhichPageIsShown)
{
    start(true);
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.destination2"); }));
    const auto tab = [&](int i) {
        return QAccessible::queryAccessibleInterface(ui_.find(QStringLiteral("shell.destination%1.tap").arg(i)));
    };
    const auto selectedTabs = [&] {
        QStringList selected;
        for (int i = 0; i < 3; ++i)
            if (tab(i)->state().selected)
                selected << tab(i)->text(QAccessible::Name);
        return selected;
    };
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(ui_.find("shell.navigationBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    EXPECT_EQ(tab(1)->role(), QAccessible::PageTab);
    EXPECT_EQ(selectedTabs(), QStringList{"Dashboard"});

    tab(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(at("/planning"));
    EXPECT_TRUE(ui_.waitUntil([&] { return selectedTabs() == QStringList{"Milestones"}; }));

    router().go("/settings");
    ASSERT_TRUE(at("/settings"));
    EXPECT_TRUE(ui_.waitUntil([&] { return selectedTabs() == QStringList{"Settings"}; }));
}

TEST_F(AppWindowTest, TabReachesThePageBeforeTheNavigationBar)
{
    const auto isInside = [&](const QQuickItem* item, const char* ancestor) {
        const QQuickItem* outer = ui_.find(ancestor);
        for (; item; item = item->parentItem())
            if (item == outer)
                return true;
        return false;
    };
    const auto focusedIn = [&](const char* ancestor) {
        return isInside(runtime_->window()->activeFocusItem(), ancestor);
    };
    const struct {
        const char* location;
        const char* page;
    } tabs[] = {{"/", "cockpit"}, {"/planning", "milestoneList"}, {"/settings", "settings"}};
    for (const auto& tab : tabs) {
        // A fresh window on each tab, as a user starts pressing Tab there.
        start(true);
        ASSERT_TRUE(at("/"));
        router().go(tab.location);
        ASSERT_TRUE(at(tab.location));
        ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown(tab.page); })) << tab.location;
        // Until its data has come, a page may have nothing to take the focus yet.
        ASSERT_TRUE(ui_.waitUntil([&] {
            return isInside(runtime_->window()->contentItem()->nextItemInFocusChain(true), "shell.tabs");
        })) << tab.location;
        // The page first, in reading order, and the bar at the bottom after it.
        ui_.press(Qt::Key_Tab);
        EXPECT_TRUE(focusedIn("shell.tabs")) << tab.location << ": " << ui_.focused().toStdString();
        for (int presses = 1; presses < 60 && focusedIn("shell.tabs"); ++presses)
            ui_.press(Qt::Key_Tab);
        EXPECT_TRUE(focusedIn("shell.navigationBar")) << tab.location << ": " << ui_.focused().toStdString();
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AppWindowTest, APushedRepositoryPageHidesTheBarAndPoppingReturnsToTheDashboard)
{
    start(true);
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.navigationBar"); }));
    router().push("/repository/x");
    ASSERT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("shell.navigationBar"); }));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("repository.back"); }));
    ui_.click("repository.back");
    ASSERT_TRUE(at("/"));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.navigationBar"); }));
    EXPECT_EQ(selectedTab(), 0);
}

// The router lets a popped page go at once, while the view still animates the page's item out: the
// item keeps its view model until the item is gone, and the view model goes with it.
TEST_F(AppWindowTest, APoppedPagesViewModelLivesUntilItsItemIsGone)
{
    start(true);
    ASSERT_TRUE(at("/"));
    router().push("/repository/x");
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("repository.back"); }));
    QPointer<QObject> viewModel = router().top()->viewModel();
    QPointer<QQuickItem> pageItem = ui_.find("repository.back");
    ASSERT_TRUE(viewModel);

    router().pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ui_.find("app.pages")->property("busy").toBool());
    EXPECT_TRUE(pageItem);
    EXPECT_TRUE(viewModel);
    ASSERT_TRUE(ui_.waitUntil([&] { return pageItem.isNull(); }));
    EXPECT_FALSE(viewModel);
}

TEST_F(AppWindowTest, APageThatWasLeftIsDeletedBeforeItsMemoryIsReleased)
{
    start(true);
    ASSERT_TRUE(at("/"));
    QPointer<QQuickItem> repositoryPage;
    QPointer<QQuickItem> cockpit;
    bool repositoryPageGone = false;
    bool cockpitGone = false;
    QSignalSpy released(runtime_->memoryRelease.get(), &ui::MemoryRelease::released);
    QObject::connect(runtime_->memoryRelease.get(), &ui::MemoryRelease::released, [&] {
        repositoryPageGone = repositoryPage.isNull();
        cockpitGone = cockpit.isNull();
    });
    // Each transition's end asks for a release, the push's too: the pop's is the one after it.
    const auto settled = [&] { return !ui_.find("app.pages")->property("busy").toBool() && released.count() > 0; };
    router().push("/repository/x");
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("repository.back") && settled(); }));
    repositoryPage = ui_.find("repository.back");
    released.clear();
    ui_.click("repository.back");
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return released.count() > 0; }));
    EXPECT_TRUE(repositoryPageGone);

    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("cockpit"); }));
    cockpit = ui_.find("cockpit");
    released.clear();
    ui_.click("shell.destination1");
    ASSERT_TRUE(at("/planning"));
    ASSERT_TRUE(ui_.waitUntil([&] { return released.count() > 0 && ui_.isShown("milestoneList"); }));
    EXPECT_TRUE(cockpitGone);
}

TEST_F(AppWindowTest, AltLeftBackspaceAndTheMouseBackButtonLeaveAPushedPage)
{
    start(true);
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.navigationBar"); }));
    struct Back {
        const char* name;
        std::function<void()> press;
    };
    const Back backs[] = {
        {"Alt+Left", [&] { ui_.press(Qt::Key_Left, Qt::AltModifier); }},
        {"Backspace", [&] { ui_.press(Qt::Key_Backspace); }},
        {"mouse back", [&] { QTest::mouseClick(runtime_->window(), Qt::BackButton, {}, QPoint(400, 400)); }},
    };
    for (const Back& back : backs) {
        for (const QString& location : {QStringLiteral("/repository/x"), QStringLiteral("/planning/milestone/x")}) {
            router().push(location);
            ASSERT_TRUE(at(location)) << back.name;
            ASSERT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("shell.navigationBar"); })) << back.name;
            back.press();
            EXPECT_TRUE(at("/")) << back.name << " " << location.toStdString();
            ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.navigationBar"); })) << back.name;
        }
        // With nothing to go back to, nothing happens.
        router().go("/settings");
        ASSERT_TRUE(at("/settings"));
        back.press();
        QTest::qWait(50);
        EXPECT_EQ(router().location(), "/settings") << back.name;
        router().go("/");
        ASSERT_TRUE(at("/"));
    }
}

TEST_F(AppWindowTest, BackspaceInATextFieldEditsTheText)
{
    start(true);
    ASSERT_TRUE(at("/"));
    router().push("/workspace/setup");
    ASSERT_TRUE(at("/workspace/setup"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("workspaceSetup.name.input"); }));
    ui_.type("workspaceSetup.name.input", "Team");
    ui_.press(Qt::Key_Backspace);
    EXPECT_EQ(ui_.text("workspaceSetup.name.input"), "Tea");
    EXPECT_EQ(router().location(), "/workspace/setup");
    // Outside the field it is back again (a workspace-less user is asked first, as by the arrow).
    ui_.find("workspaceSetup.name.input")->setFocus(false);
    ui_.press(Qt::Key_Backspace);
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("workspaceSetup.signOut") || router().location() == "/"; }));
}

// Ctrl+Q closes the window as its close button does, with the focus in a field too.
TEST_F(AppWindowTest, CtrlQClosesTheWindow)
{
    start(true);
    ASSERT_TRUE(at("/"));
    router().push("/workspace/setup");
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("workspaceSetup.name.input"); }));
    ui_.type("workspaceSetup.name.input", "Team");
    QQuickWindow* window = runtime_->window();
    QSignalSpy closing(window, &QQuickWindow::closing);
    ui_.press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(closing.size(), 1);
    EXPECT_TRUE(ui_.waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(ui_.text("workspaceSetup.name.input"), "Team");
}

TEST_F(AppWindowTest, AnUnmatchedLocationShowsItsPageAndGoHomeReturns)
{
    start(true);
    ASSERT_TRUE(at("/"));
    router().go("/nope");
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("notFound.goHome"); }));
    EXPECT_EQ(ui_.text("notFound.message"), "Page not found: /nope");
    ui_.click("notFound.goHome");
    ASSERT_TRUE(at("/"));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.navigationBar"); }));
}

TEST_F(AppWindowTest, TheMessageBarShowsItsText)
{
    start(true);
    EXPECT_FALSE(ui_.isShown("app.messageBar"));
    runtime_->messages->show("Workspace synced");
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("app.messageBar"); }));
    EXPECT_EQ(ui_.text("app.messageBar.text"), "Workspace synced");
}

// The bar stays above the shell's navigation bar while the shell is the current page, and keeps
// to the window's edge over a page pushed over it and again once the shell has gone (sign-out).
TEST_F(AppWindowTest, TheMessageBarKeepsAboveTheShellsNavigationBarOnlyWhileTheShellIsCurrent)
{
    start(true);
    ASSERT_TRUE(at("/"));
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("shell.navigationBar"); }));
    runtime_->messages->show("Workspace synced");
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("app.messageBar"); }));
    QQuickItem* bar = ui_.find("app.messageBar");
    QQuickItem* navigation = ui_.find("shell.navigationBar");
    const qreal windowHeight = runtime_->window()->height();
    const auto barBottom = [&] { return bar->mapToScene(QPointF(0, bar->height())).y(); };
    EXPECT_TRUE(ui_.waitUntil([&] { return barBottom() == navigation->mapToScene(QPointF(0, 0)).y() - 16; }));
    router().push("/repository/x");
    EXPECT_TRUE(ui_.waitUntil([&] { return barBottom() == windowHeight - 16; }));
    router().pop();
    EXPECT_TRUE(ui_.waitUntil([&] { return barBottom() == windowHeight - 16 - navigation->height(); }));
    router().go("/nope");
    EXPECT_TRUE(ui_.waitUntil([&] { return barBottom() == windowHeight - 16; }));
}

// Work still on its way when the application ends (the reads of the capacity figures, a planning
// sync) ends with it: nothing it holds outlives the runtime, the database least of all.
TEST_F(AppWindowTest, WorkOnItsWayWhenTheApplicationEndsEndsWithIt)
{
    start(true);
    ASSERT_TRUE(at("/"));
    AppDatabase& db = *runtime_->database;
    async::waitFor(db.insertWorkspace(WorkspacesCompanion{.id = "w1", .name = "Acme", .createdAt = 1}));
    async::waitFor(db.insertPlanningRepository(PlanningRepositoriesCompanion{.id = "p1",
                                                                             .workspaceId = "w1",
                                                                             .owner = QStringLiteral("acme"),
                                                                             .name = QStringLiteral("plan"),
                                                                             .fullName = QStringLiteral("acme/plan")}));
    ProviderContainer& container = *runtime_->container;
    container.notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(QStringLiteral("w1")));
    Subscription summary = container.listen(capacitySummaryProvider, [](const CapacitySummary&) {});
    ASSERT_TRUE(ui_.waitUntil([&] {
        const auto repository = container.read(planningRepositoryEntityProvider);
        return repository.hasData() && repository.requireValue().has_value();
    }));
    // Each awaits the database when the application ends.
    container.invalidate(pointsPerFteDayProvider);
    container.invalidate(capacitySnapshotsProvider);
    async::startDetached(container.notifier(planningSyncProvider)->sync(), QStringLiteral("[Test] planning sync"));

    const std::weak_ptr<AppDatabase> database = runtime_->database;
    runtime_.reset();
    EXPECT_TRUE(database.expired());
}

// A screen alone with its view model, the way each screen's wiring is tested.
TEST(NotFoundScreen, BackAndGoHomeBothGoHome)
{
    routing::RouterConfig config;
    config.routes = {routing::Route{
        "/", [](const routing::RouteState& s) { return new routing::Page(s.pageKey, QUrl(), nullptr, s.location); }}};
    routing::Router router(std::move(config));
    router.push("/elsewhere");
    NotFoundViewModel viewModel("/elsewhere", &router);
    test::ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(appScreens()->find(ScreenId::NotFoundScreen)->source, &viewModel));
    EXPECT_EQ(ui.text("notFound.message"), "Page not found: /elsewhere");
    ui.click("notFound.back");
    EXPECT_EQ(router.location(), "/");
    router.push("/elsewhere");
    ui.click("notFound.goHome");
    EXPECT_EQ(router.location(), "/");
}

}  // namespace
