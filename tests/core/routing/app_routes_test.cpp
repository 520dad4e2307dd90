// The application's route table: the sign-in redirect, the tab of a location, the slide between
// tabs, and when the router is made anew.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/routing/app_routes.h"
#include "core/routing/app_shell_view_model.h"
#include "core/routing/nav_index.h"
#include "core/routing/not_found_view_model.h"
#include "core/routing/placeholder_view_model.h"
#include "core/routing/router_provider.h"
#include "core/routing/screen_registry.h"
#include "core/routing/sign_in_redirect.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QCoroSignal>

#include <stdexcept>

using namespace kestrune;

namespace {

// Leaves `checking` at its default, which isSignedIn counts as signed in; the row "token being
// checked" sets it and must come out signed out.
AuthState withToken()
{
    return AuthState({.token = QString("ghp_x")});
}

// Runs each of the 7 states against each of the 5 locations. signInRedirect sees the state only as
// the bool that isSignedIn makes of it, so loading and error redirect exactly as signed out or
// signed in does, depending on the value they carry from before.
TEST(SignInRedirect, Table)
{
    // Holds no earlier value by itself, so it counts as signed out; withPrevious below makes a
    // copy that carries the token and counts as signed in.
    const auto error = AsyncValue<AuthState>::error(std::make_exception_ptr(std::runtime_error("keychain")));
    struct State {
        const char* name;
        AsyncValue<AuthState> value;
    } states[] = {
        {"signed out", AsyncValue<AuthState>::data(AuthState())},
        {"signed in", AsyncValue<AuthState>::data(withToken())},
        {"loading", AsyncValue<AuthState>::loading()},
        {"loading again, signed in before",
         AsyncValue<AuthState>::loading().withPrevious(AsyncValue<AuthState>::data(withToken()))},
        {"error", error},
        {"error, signed in before", error.withPrevious(AsyncValue<AuthState>::data(withToken()))},
        {"token being checked",
         AsyncValue<AuthState>::data(AuthState({.token = QString("ghp_new"), .checking = true}))},
    };
    // Expected target per location; "" is no redirect.
    struct Row {
        const char* location;
        const char* signedOut;
        const char* signedIn;
    } rows[] = {
        {"/", "/onboarding", ""}, {"/settings", "/onboarding", ""}, {"/nope", "/onboarding", ""},
        {"/onboarding", "", "/"}, {"/auth/callback", "", "/"},
    };
    // Matched to `states` by position. The loop runs over the size of `states`, so a state added
    // there needs its entry here at the same index, or the read goes past the end of this array.
    const bool expectSignedIn[] = {false, true, false, true, false, true, false};
    for (size_t i = 0; i < std::size(states); ++i) {
        const bool signedIn = isSignedIn(states[i].value);
        EXPECT_EQ(signedIn, expectSignedIn[i]) << states[i].name;
        for (const auto& row : rows) {
            // An absent target becomes a null QString, which compares equal to the empty text, so
            // "" in the table matches "no redirect".
            const auto target = signInRedirect(signedIn, QString::fromLatin1(row.location));
            const QString expected = QString::fromLatin1(signedIn ? row.signedIn : row.signedOut);
            EXPECT_EQ(target.value_or(QString()), expected) << states[i].name << " " << row.location;
        }
    }
}

// No segment boundary is looked for: "/planningx" begins with "/planning" and gives 1 just as
// "/planning/setup" does. Whatever matches neither prefix gives 0, including the empty text and
// "planning" without its slash.
TEST(NavIndex, IsAPrefixTestOnTheText)
{
    struct Case {
        const char* location;
        int index;
    } cases[] = {{"/", 0},         {"/planning", 1},    {"/planningx", 1},     {"/planning/setup", 1},
                 {"/settings", 2}, {"/settingsabc", 2}, {"/repository/r1", 0}, {"/risks", 0},
                 {"", 0},          {"planning", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(getNavIndexFromLocation(QString::fromLatin1(c.location)), c.index) << c.location;
}

// A keychain whose reads wait until the test lets them through, as a real keychain answers later.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Emitted by GatedSecureStore::open to resume the reads suspended on it. A signal needs a
    // QObject, which is why the gate is a class of its own and why the .moc file is included at
    // the end.
    void opened();
};

// Holds back reads only. Writes and removals go straight to the inner store, so a test can sign in
// or out whatever the state of the gate.
class GatedSecureStore final : public SecureStore {
public:
    explicit GatedSecureStore(std::shared_ptr<SecureStore> inner) : inner_(std::move(inner)) {}
    // The key is taken by value because a coroutine copies its parameters into its own frame; a
    // reference could dangle by the time the gate opens.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The flag is needed besides the signal: a read begun after open() would otherwise wait
        // for an emission that has already happened and never finish.
        if (!open_)
            co_await qCoro(&gate_, &Gate::opened);
        co_return co_await inner_->read(key);
    }
    QCoro::Task<> write(QString key, QString value) override { return inner_->write(key, value); }
    QCoro::Task<> remove(QString key) override { return inner_->remove(key); }
    void open()
    {
        // Set before the signal, since the emission can resume waiting reads at once. Code that
        // runs from there and starts another read must already find the gate open.
        open_ = true;
        emit gate_.opened();
    }

private:
    std::shared_ptr<SecureStore> inner_;
    Gate gate_;
    bool open_ = false;
};

class AppRoutesTest : public ::testing::Test {
protected:
    // Routers local to a test body are destroyed before this runs, so they never outlive the
    // container they were configured with. The container goes first, then the deleteLater calls
    // still pending are delivered by hand, as no event loop is left running to do it.
    void TearDown() override
    {
        container_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A container whose keychain holds a token or not; its reads wait for gate_->open() when
    // `held`, else answer at once.
    ProviderContainer& container(bool storedToken, bool held = false)
    {
        auto stored = std::make_shared<MemorySecureStore>();
        if (storedToken)
            async::waitFor(stored->write(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_stored"));
        // Wraps the store only after the token has been written to it, so even a held container
        // starts with the token in place and merely unread.
        gate_ = std::make_shared<GatedSecureStore>(stored);
        if (!held)
            gate_->open();
        container_ = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(gate_))});
        // The reference is good until TearDown or the next call of this method, which replaces the
        // container it points to.
        return *container_;
    }

    // The first page is the shell, and the tab shown inside it is its child. This holds only while
    // a tab location is at the bottom of the stack, not for /onboarding or an unknown location.
    static routing::Page* tabPage(routing::Router& router) { return router.pages().first()->child(); }

    std::shared_ptr<GatedSecureStore> gate_;
    std::unique_ptr<ProviderContainer> container_;
};

// The router starts at "/", index 0, and each step is compared with the tab of the step before.
// From "/" to "/settings" the index goes 0 to 2, so the page comes from 1.0; then 2 to 1 gives
// -1.0. The order of the steps therefore matters.
TEST_F(AppRoutesTest, SlidesFromTheRightToAHigherTabAndFromTheLeftToALowerOneAndNotToTheSameTab)
{
    ProviderContainer& c = container(false);
    // `true` puts the router on the signed-in side although the keychain is empty, so the tabs can
    // be reached without a redirect to /onboarding.
    routing::Router router(appRouterConfig(c, true));
    struct Step {
        const char* location;
        double slideFrom;
        bool newPage;
    } steps[] = {
        {"/settings", 1.0, true},   // Dashboard to Settings: from the right
        {"/planning", -1.0, true},  // Settings to Milestones: from the left
        {"/", -1.0, true},          // Milestones to Dashboard: from the left
        {"/planning", 1.0, true},   // Dashboard to Milestones: from the right
        {"/planning", 0.0, false},  // the same tab: the page stays, nothing slides
    };
    for (const auto& step : steps) {
        routing::Page* before = tabPage(router);
        router.go(QString::fromLatin1(step.location));
        routing::Page* after = tabPage(router);
        EXPECT_EQ(after != before, step.newPage) << step.location;
        // The slide is read only from a page just made; for the step that stays on its tab, the
        // identical page pointer shows that nothing was replaced.
        if (step.newPage) {
            EXPECT_TRUE(after->slides());
            EXPECT_EQ(after->slideFrom(), step.slideFrom) << step.location;
            EXPECT_EQ(after->enterDuration(), 250);
            EXPECT_EQ(after->exitDuration(), 200);
        }
        // The shell's own index must follow the location too, so the highlighted destination and
        // the page shown agree after each step.
        auto* shell = qobject_cast<AppShellViewModel*>(router.pages().first()->viewModel());
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->currentIndex(), getNavIndexFromLocation(QString::fromLatin1(step.location)));
    }
}

TEST_F(AppRoutesTest, TheTabLastBuiltOutlivesTheRouter)
{
    ProviderContainer& c = container(false);
    auto first = std::make_unique<routing::Router>(appRouterConfig(c, true));
    first->go("/settings");
    first.reset();
    // A new router of the same container (after a sign-in change) starts on the Dashboard, which
    // lies to the left of the tab the last router showed.
    routing::Router second(appRouterConfig(c, true));
    EXPECT_EQ(tabPage(second)->slideFrom(), -1.0);
}

// Builds its own container, because the registry has to be overridden when the container is made;
// the fixture's container_ stays empty here.
TEST_F(AppRoutesTest, RegisteredScreensAreMadeWithTheRouteAndTheRouterOwnPagesComeFromTheRegistry)
{
    auto screens = std::make_shared<ScreenRegistry>();
    const QUrl detail("qrc:/Test/Detail.qml");
    // The factory runs when the page is made. For "/planning/milestone/m-7" the route's `id` is
    // "m-7", which the object name carries out of the lambda to be checked below.
    screens->add({ScreenId::MilestoneDetailScreen, detail, [](const ScreenContext& context) {
                      auto* viewModel = new QObject;
                      viewModel->setObjectName(context.route.params.value("id"));
                      EXPECT_NE(context.container, nullptr);
                      EXPECT_NE(context.router, nullptr);
                      return viewModel;
                  }});
    // The shell, not-found and placeholder entries have an empty factory, so only their QML source
    // is checked below.
    screens->add({ScreenId::AppShell, QUrl("qrc:/Test/Shell.qml"), {}});
    screens->add({ScreenId::NotFoundScreen, QUrl("qrc:/Test/NotFound.qml"), {}});
    screens->add({ScreenId::PlaceholderScreen, QUrl("qrc:/Test/Placeholder.qml"), {}});
    ProviderContainer c({screenRegistryProvider.overrideWithValue(std::shared_ptr<const ScreenRegistry>(screens))});
    {
        // The inner block destroys the router first. The deferred deletions after it are then
        // delivered while `c` is still alive; the flush in TearDown comes only after `c` is gone.
        routing::Router router(appRouterConfig(c, true));
        EXPECT_EQ(router.pages().first()->source(), QUrl("qrc:/Test/Shell.qml"));
        EXPECT_EQ(tabPage(router)->source(), QUrl("qrc:/Test/Placeholder.qml"));
        router.push("/planning/milestone/m-7");
        EXPECT_EQ(router.top()->source(), detail);
        ASSERT_NE(router.top()->viewModel(), nullptr);
        EXPECT_EQ(router.top()->viewModel()->objectName(), "m-7");
        router.go("/nope");
        EXPECT_EQ(router.top()->source(), QUrl("qrc:/Test/NotFound.qml"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No screens are registered here, so each route shows a placeholder whose title is the name of its
// screen. That lets the route table be checked without any QML.
TEST_F(AppRoutesTest, RoutesShowTheirScreensWithTheirParameters)
{
    ProviderContainer& c = container(false);
    routing::Router router(appRouterConfig(c, true));
    struct Case {
        const char* location;
        const char* screen;
    } cases[] = {
        {"/workspace/setup", "WorkspaceSetupScreen"},         {"/repository/r-1", "RepositoryDetailScreen"},
        {"/planning/milestone/m-1", "MilestoneDetailScreen"}, {"/planning/setup", "PlanningSetupScreen"},
        {"/planning/capacity/w-1", "CapacitySettingsScreen"}, {"/risks", "RisksListScreen"},
    };
    for (const auto& item : cases) {
        // Push and pop in pairs, so each case starts from the same stack and top() is the page
        // just pushed. Unlike a change of tab, a pushed page does not slide.
        router.push(QString::fromLatin1(item.location));
        auto* placeholder = qobject_cast<PlaceholderViewModel*>(router.top()->viewModel());
        ASSERT_NE(placeholder, nullptr) << item.location;
        EXPECT_EQ(placeholder->title(), QString::fromLatin1(item.screen));
        EXPECT_EQ(placeholder->location(), QString::fromLatin1(item.location));
        EXPECT_FALSE(router.top()->slides());
        router.pop();
    }
    router.go("/nope");
    auto* notFound = qobject_cast<NotFoundViewModel*>(router.top()->viewModel());
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(notFound->message(), "Page not found: /nope");
    EXPECT_EQ(notFound->title(), "Page Not Found");
    // Leads away from the page this view model belongs to, so only the router is asked afterwards.
    notFound->goHome();
    EXPECT_EQ(router.location(), "/");
}

TEST_F(AppRoutesTest, ShellTapsGoToTheirTabsAndOtherIndexesDoNothing)
{
    ProviderContainer& c = container(false);
    routing::Router router(appRouterConfig(c, true));
    // Fetched once and used through all the taps: changing tabs replaces the shell's child, while
    // the shell page and its view model stay.
    auto* shell = qobject_cast<AppShellViewModel*>(router.pages().first()->viewModel());
    ASSERT_NE(shell, nullptr);
    const NavigationDestinationListModel& destinations = *shell->destinations();
    // Checks the model's consistency now and on each signal it sends while the test runs; Fatal
    // aborts at the first breach.
    const QAbstractItemModelTester tester(shell->destinations(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList labels{"Dashboard", "Milestones", "Settings"};
    ASSERT_EQ(destinations.rowCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(destinations.index(i).data(NavigationDestinationListModel::LabelRole).toString(), labels[i]);
    shell->onItemTapped(2);
    EXPECT_EQ(router.location(), "/settings");
    shell->onItemTapped(1);
    EXPECT_EQ(router.location(), "/planning");
    // 3 and -1 lie just outside the valid 0 to 2. They are tapped while on /planning, so a fall
    // back to the first tab would show as a change of location.
    shell->onItemTapped(3);
    shell->onItemTapped(-1);
    EXPECT_EQ(router.location(), "/planning");
    shell->onItemTapped(0);
    EXPECT_EQ(router.location(), "/");
}

// While the read is held the state is loading, which counts as signed out, so the first router
// opens on /onboarding. Opening the gate delivers the token, the side changes, and a second router
// opens on "/".
TEST_F(AppRoutesTest, ColdStartWithAStoredTokenShowsTheCockpitOnceTheTokenIsRead)
{
    ProviderContainer& c = container(true, true);
    QStringList locations;
    // Must be registered before the gate opens and kept in `sub` for the length of the test. The
    // first router is not reported, so the list ends with the single entry "/".
    auto sub =
        c.listen(routerProvider, [&](const std::shared_ptr<routing::Router>& r) { locations.append(r->location()); });
    // Holding the pointer keeps the first router alive, so its address cannot be reused and the
    // final comparison really tells two routers apart.
    auto first = c.read(routerProvider);
    EXPECT_EQ(first->location(), "/onboarding");
    gate_->open();
    ASSERT_TRUE(test::waitUntil([&] { return c.read(routerProvider)->location() == "/"; }));
    EXPECT_EQ(locations, QStringList{"/"});
    EXPECT_NE(c.read(routerProvider), first);
}

TEST_F(AppRoutesTest, ColdStartWithoutATokenStaysOnOnboarding)
{
    ProviderContainer& c = container(false, true);
    auto sub = c.listen(routerProvider, [](const std::shared_ptr<routing::Router>&) {});
    auto first = c.read(routerProvider);
    EXPECT_EQ(first->location(), "/onboarding");
    EXPECT_TRUE(c.read(authStateProvider).isLoading());
    gate_->open();
    async::waitFor(c.future(authStateProvider));
    // Gives a rebuild still queued after the future is done the chance to run, so a router wrongly
    // made late would be caught by the comparison below.
    QCoreApplication::processEvents();
    // Loading and then signed out are the same side: the same router.
    EXPECT_EQ(c.read(routerProvider), first);
    EXPECT_EQ(first->location(), "/onboarding");
    // The kept router still applies the redirect of the signed-out side: "/settings" is turned
    // back to "/onboarding".
    first->go("/settings");
    EXPECT_EQ(first->location(), "/onboarding");
}

// Walks through signed out, token being checked, signed in, signed in with new details, and signed
// out again. Only the steps that flip isSignedIn, the third and the last, may give another router.
TEST_F(AppRoutesTest, OnlyAChangeOfBeingSignedInMakesANewRouterWhichDropsPushedPages)
{
    ProviderContainer& c = container(false);
    auto sub = c.listen(routerProvider, [](const std::shared_ptr<routing::Router>&) {});
    c.read(routerProvider);
    // Lets the first read of the keychain finish before the notifier is used, so its result cannot
    // arrive in the middle of the sign-in.
    async::waitFor(c.future(authStateProvider));
    auto notifier = c.notifier(authStateProvider);

    // A token still being checked is no sign-in: the same router.
    const auto before = c.read(routerProvider);
    async::waitFor(notifier->signInWithToken("ghp_new"));
    EXPECT_EQ(c.read(routerProvider), before);
    EXPECT_EQ(before->location(), "/onboarding");

    // Recording the login ends the check of the token, so isSignedIn turns true here and not at
    // signInWithToken.
    async::waitFor(notifier->updateUserInfo("octocat"));
    auto signedIn = c.read(routerProvider);
    EXPECT_EQ(signedIn->location(), "/");
    // A second page on the stack makes the two outcomes visible: a kept router still has 2 pages,
    // a new one starts with 1.
    signedIn->push("/repository/r1");
    ASSERT_EQ(signedIn->pages().size(), 2);

    // A new state on the same side (the login recorded again) keeps the router and its pages.
    async::waitFor(notifier->updateUserInfo("octocat", QString("https://avatars.example/u")));
    EXPECT_EQ(c.read(routerProvider), signedIn);
    EXPECT_EQ(signedIn->pages().size(), 2);

    async::waitFor(notifier->signOut());
    auto signedOut = c.read(routerProvider);
    EXPECT_NE(signedOut, signedIn);
    EXPECT_EQ(signedOut->location(), "/onboarding");
    EXPECT_EQ(signedOut->pages().size(), 1);
}

}  // namespace

#include "app_routes_test.moc"
