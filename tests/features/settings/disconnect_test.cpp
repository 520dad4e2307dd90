// Disconnect when the keychain fails or the run ends half-way: a secret that cannot be removed
// keeps the user signed in with the reason and "Try again" (a Disconnect that removed nothing yet
// is withdrawn, one that did stays under way until it is finished), the card shows the Disconnect
// running while the keychain is slow, and a Disconnect cut short at any step is finished by the
// next start before anything is shown, which the sign-in page then says.
#include "core/routing/sign_in_redirect.h"
#include "features/auth/presentation/onboarding_view_model.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/settings/data/disconnect_controller.h"
#include "features/settings/data/local_data_controller.h"
#include "features/settings/data/local_data_record.h"
#include "features/settings/presentation/settings_view_model.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/gate.h"
#include "platform/storage/keychain_secure_store.h"
#include "support/keychain_sandbox.h"
#include "support/next_start.h"
#include "support/productboard_sync_access.h"
#include "support/screen/screen_container.h"
#include "support/secret_service_session.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

using namespace kestrune;
using namespace kestrune::test;
using Operation = MemorySecureStore::Operation;
using Condition = MemorySecureStore::Condition;

namespace {

const QString disconnectSecret = QStringLiteral("ghp_DisconnectTroubleSecret");

// A signed-in user's data: a workspace and the demo workspace, each with a Productboard key, the
// owner recorded beside the data.
void fillSignedIn(ScreenContainer& app)
{
    app.signedInAs(disconnectSecret, "octocat");
    app.container().notifier(localDataControllerProvider)->recordOwner("octocat");
    const WorkspaceEntity platform =
        async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Platform"));
    async::waitFor(app.container().notifier(demoProvider)->generateDemoData());
    for (const QString& id : {platform.id(), QStringLiteral("demo-workspace-raviridaz")})
        async::waitFor(app.store->write(ProductboardSyncServiceTestAccess::tokenKey(id), "pb-secret-" + id));
    app.router().go("/settings");
}

bool signedIn(ProviderContainer& container)
{
    return isSignedIn(container.read(authStateProvider));
}

DisconnectState disconnectState(ScreenContainer& app)
{
    return app.container().read(disconnectControllerProvider);
}

}  // namespace

TEST(DisconnectTrouble, ASecretThatCannotBeRemovedKeepsTheUserSignedInAndSaysWhy)
{
    const struct {
        const char* name;
        Condition condition;
        const char* refusingKey;  // a key whose delete alone fails
        QString error;
        // Stopped at its first step: withdrawn, everything kept. Else it is unfinished, and `left`
        // says what it has still to remove.
        bool withdrawn;
        QString left;
    } cases[] = {
        {"keychain locked", Condition::locked, nullptr,
         "Could not disconnect. Your keyring is locked. Unlock it, then try again.", true, ""},
        {"keychain out of reach", Condition::unreachable, nullptr,
         "Could not disconnect. The keyring could not be reached. Make sure it is running, then try again.", true, ""},
        {"only the token refuses", Condition::open, "github_token",
         "Could not disconnect. The keyring could not be reached. Make sure it is running, then try again.", false,
         "Still on this computer: the GitHub sign-in."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenContainer app;
        fillSignedIn(app);
        const QStringList tables = app.tablesWithRows();
        const auto keychain = app.store->entries();
        auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
        app.store->setCondition(c.condition);
        if (c.refusingKey)
            app.store->hold(Operation::remove, c.refusingKey);

        vm->requestDisconnect();
        vm->confirmDisconnect();
        if (c.refusingKey) {
            ASSERT_TRUE(app.until([&] { return app.store->waiting() == 1; }));
            app.store->failHeld();
        }
        ASSERT_TRUE(app.until([&] { return !vm->disconnecting(); }));

        EXPECT_EQ(vm->disconnectErrorText(), c.error);
        EXPECT_TRUE(signedIn(app.container())) << "signed out with the token stored";
        EXPECT_EQ(app.location(), "/settings");
        EXPECT_EQ(app.store->entries().value("github_token"), disconnectSecret);
        EXPECT_EQ(disconnectState(app).unfinished, !c.withdrawn);
        EXPECT_EQ(disconnectState(app).left, c.left);
        EXPECT_EQ(readLocalDataRecord().disconnecting, !c.withdrawn);
        if (c.withdrawn) {
            EXPECT_EQ(app.tablesWithRows(), tables);
            EXPECT_EQ(app.store->entries(), keychain);
            EXPECT_EQ(readLocalDataRecord().owner, QString("octocat"));
            // Nothing is carried out later: a restart, with the keychain back, keeps everything.
            NextStart next(app);
            EXPECT_EQ(next.start().phase, AppStartState::Phase::ready);
            EXPECT_EQ(next.tablesWithRows(), tables);
            EXPECT_EQ(next.store->entries(), keychain);
            EXPECT_TRUE(signedIn(next.container()));
        } else {
            EXPECT_EQ(app.tablesWithRows(), QStringList());
            EXPECT_EQ(app.store->entries().keys(), QStringList{"github_token"});
        }

        // Once the keychain is back (the unlock prompt answered), "Try again" finishes it.
        if (c.condition == Condition::unreachable)
            app.store->setCondition(Condition::open);
        vm->retryDisconnect();
        ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }))
            << vm->disconnectErrorText().toStdString();
        EXPECT_EQ(app.tablesWithRows(), QStringList());
        EXPECT_TRUE(app.store->entries().isEmpty());
        EXPECT_FALSE(signedIn(app.container()));
        EXPECT_FALSE(QFile::exists(app.documents.filePath(localDataRecordFileName)));
        EXPECT_FALSE(disconnectState(app).error.has_value());
        EXPECT_FALSE(disconnectState(app).unfinished);
        EXPECT_EQ(app.store->unlockCalls(), 1);
    }
}

TEST(DisconnectTrouble, WhileTheKeychainIsSlowTheDisconnectShowsAsRunning)
{
    ScreenContainer app;
    fillSignedIn(app);
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    app.store->hold(Operation::remove);
    vm->requestDisconnect();
    vm->confirmDisconnect();
    ASSERT_TRUE(app.until([&] { return app.store->waiting() == 1; }));
    EXPECT_TRUE(vm->disconnecting());
    EXPECT_TRUE(signedIn(app.container()));
    // A second press while it waits starts nothing.
    vm->requestDisconnect();
    vm->confirmDisconnect();
    app.store->release();
    ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
    EXPECT_TRUE(app.store->entries().isEmpty());
    EXPECT_EQ(app.store->calls().filter("delete github_token").size(), 1);
}

TEST(DisconnectTrouble, ADisconnectCutShortAtAnyStepIsFinishedAtTheNextStart)
{
    const struct {
        const char* name;
        QString heldKey;  // the delete the run ends in; empty: it ends while waiting for syncs
    } steps[] = {
        {"waiting for running syncs", QString()},
        {"forgetting a Productboard key", ProductboardSyncServiceTestAccess::tokenKey("demo-workspace-raviridaz")},
        {"forgetting the login", "github_user"},
        {"forgetting the token", "github_token"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Gate<bool> syncs;
        ScreenContainer app({waitForSyncsProvider.overrideWithValue(
            WaitForSyncs([syncs]() -> QCoro::Task<> { co_await syncs.wait(); }))});
        fillSignedIn(app);
        if (!step.heldKey.isEmpty()) {
            syncs.open(true);
            app.store->hold(Operation::remove, step.heldKey);
        }
        async::startDetached(app.container().notifier(disconnectControllerProvider)->disconnect(), "disconnect");
        ASSERT_TRUE(app.until([&] { return !step.heldKey.isEmpty() ? app.store->waiting() == 1 : syncs.isAwaited(); }));
        ASSERT_TRUE(readLocalDataRecord().disconnecting);

        // The run ends here: the next one starts over what the data folder and keychain hold now.
        NextStart next(app);
        ASSERT_FALSE(next.tablesWithRows().isEmpty() && next.store->entries().isEmpty()) << "nothing was left";

        const AppStartState started = next.start();
        // The ended run's last step comes to nothing any more.
        if (!step.heldKey.isEmpty())
            app.store->failHeld();
        else
            syncs.fail(std::make_exception_ptr(std::runtime_error("the run ended")));
        EXPECT_EQ(started.phase, AppStartState::Phase::ready) << started.problem.toStdString();
        EXPECT_EQ(next.tablesWithRows(), QStringList());
        EXPECT_TRUE(next.store->entries().isEmpty())
            << QStringList(next.store->entries().keys()).join(", ").toStdString();
        EXPECT_FALSE(QFile::exists(app.documents.filePath(localDataRecordFileName)));
        EXPECT_FALSE(signedIn(next.container()));
        EXPECT_EQ(next.location(), "/onboarding");
        // The sign-in page says what the start did.
        OnboardingViewModel page(next.container(), next.container().read(routerProvider).get());
        EXPECT_EQ(page.disconnectNotice(), "A Disconnect that did not end when Kestrune last ran has now been "
                                           "finished: the local data and the GitHub sign-in were removed from "
                                           "this computer.");
    }
}

TEST(DisconnectTrouble, AStartThatCannotFinishTheDisconnectSaysWhyAndTriesAgain)
{
    ScreenContainer app;
    fillSignedIn(app);
    app.container().notifier(localDataControllerProvider)->markDisconnectUnderWay(true);
    const QStringList tables = app.tablesWithRows();

    NextStart next(app);
    next.store->setCondition(Condition::locked);
    const AppStartState failed = next.start();
    EXPECT_EQ(failed.phase, AppStartState::Phase::failed);
    EXPECT_EQ(failed.problem, "Could not disconnect. Your keyring is locked. Unlock it, then try again.");
    EXPECT_EQ(next.tablesWithRows(), tables);
    const DisconnectState stopped = next.container().read(disconnectControllerProvider);
    EXPECT_TRUE(stopped.unfinished);
    EXPECT_EQ(stopped.left, "Still on this computer: what is left of the local data (workspaces, planning set-up, "
                            "team, workstreams and Productboard keys) and the GitHub sign-in.");
    EXPECT_TRUE(readLocalDataRecord().disconnecting);

    async::waitFor(next.container().notifier(appStartProvider)->retry());
    EXPECT_EQ(next.container().read(appStartProvider).phase, AppStartState::Phase::ready);
    EXPECT_EQ(next.tablesWithRows(), QStringList());
    EXPECT_TRUE(next.store->entries().isEmpty());
    EXPECT_EQ(next.location(), "/onboarding");
}

// ---- against a real Secret Service ---------------------------------------------------------------

namespace {

const char* const keyringServiceVariable = "KESTRUNE_KEYRING_TEST_SERVICE";

// GitHub names octocat as the user of every token.
void answerAsOctocat(ScreenContainer& app)
{
    app.github.setHandler([](const RecordedRequest& r) {
        return r.path == "/user" ? FakeResponse::json(200, nlohmann::ordered_json{{"login", "octocat"}})
                                 : FakeResponse::json(404, nlohmann::ordered_json{{"message", "Not Found"}});
    });
}

// Where the sign-in lands: the set-up, or the cockpit over data the login already owns.
void signInThroughThePage(ScreenContainer& app, const QString& token, const char* lands = "/workspace/setup")
{
    auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
    vm->setToken(token);
    vm->signIn();
    ASSERT_TRUE(app.until([&] { return !app.container().read(signInFlowProvider).busy; }));
    ASSERT_EQ(app.location(), lands) << vm->errorText().toStdString();
}

// A new start over the same keychain and data: the sign-in is read again.
void restart(ScreenContainer& app)
{
    app.container().invalidate(authStateProvider);
    ASSERT_TRUE(app.until([&] { return app.container().read(authStateProvider).hasData(); }));
}

}  // namespace

TEST(DisconnectKeyringChild, DISABLED_NothingIsLostAndNoSecretKeptWhenTheKeyringIsLockedRestartedOrReset)
{
    if (!KeychainSandbox::insideSandbox())
        GTEST_SKIP() << "runs only in a sandboxed child";
    auto keychain = std::make_shared<KeychainSecureStore>(qEnvironmentVariable(keyringServiceVariable), 10s);
    keychain->setUnlockTimeout(10s);
    ScreenContainer app({}, keychain);
    answerAsOctocat(app);
    app.signedOut();
    signInThroughThePage(app, "ghp_RealKeyringToken1");
    const WorkspaceEntity workspace =
        async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Platform"));
    const QString productboardKey = ProductboardSyncServiceTestAccess::tokenKey(workspace.id());
    async::waitFor(keychain->write(productboardKey, "pb-real-secret"));
    const QStringList tables = app.tablesWithRows();

    // A start with the keyring locked: nobody signed out, nothing cleared; the demo asks first.
    ASSERT_TRUE(SecretServiceDaemon::lock());
    restart(app);
    EXPECT_EQ(app.container().read(authStateProvider).requireValue().signOutReason(), SignOutReason::keychainLocked);
    auto onboarding = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
    onboarding->tryDemo();
    ASSERT_TRUE(app.until([&] { return onboarding->asking(); }));
    onboarding->answerClear();
    ASSERT_TRUE(app.until([&] { return !onboarding->busy(); }));
    EXPECT_TRUE(onboarding->errorText().startsWith("Failed to load demo: Your keyring is locked"))
        << onboarding->errorText().toStdString();
    EXPECT_EQ(app.tablesWithRows(), tables);
    // Unlocked again by a new daemon (the old session is gone): "Try again" signs the user in.
    ASSERT_TRUE(SecretServiceDaemon::restart());
    onboarding->retryKeychain();
    ASSERT_TRUE(app.until([&] { return app.location() == "/"; }));
    onboarding.reset();

    // The keyring is reset: the same login signs in again, keeps every row and finds its cockpit.
    ASSERT_TRUE(SecretServiceDaemon::reset());
    restart(app);
    ASSERT_EQ(app.location(), "/onboarding");
    signInThroughThePage(app, "ghp_RealKeyringToken2", "/");
    EXPECT_EQ(app.tablesWithRows(), tables);
    async::waitFor(keychain->write(productboardKey, "pb-real-secret"));

    // A Disconnect with the keyring locked keeps everything and says why; once the daemon is back
    // unlocked, "Try again" clears every row and every secret.
    app.router().go("/settings");
    auto settings = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    ASSERT_TRUE(SecretServiceDaemon::lock());
    settings->requestDisconnect();
    settings->confirmDisconnect();
    ASSERT_TRUE(app.until([&] { return !settings->disconnectErrorText().isEmpty(); }));
    EXPECT_EQ(settings->disconnectErrorText(),
              "Could not disconnect. Your keyring is locked. Unlock it, then try again.");
    EXPECT_TRUE(signedIn(app.container()));
    EXPECT_EQ(app.tablesWithRows(), tables);
    // It stopped before it removed anything: withdrawn, so no later start carries it out.
    EXPECT_FALSE(readLocalDataRecord().disconnecting);
    EXPECT_FALSE(app.container().read(disconnectControllerProvider).unfinished);
    ASSERT_TRUE(SecretServiceDaemon::restart());
    settings->retryDisconnect();
    ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }))
        << settings->disconnectErrorText().toStdString();
    EXPECT_EQ(app.tablesWithRows(), QStringList());
    for (const QString& key : {QStringLiteral("github_token"), QStringLiteral("github_user"), productboardKey}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(async::waitFor(keychain->read(key)), std::nullopt);
    }
}

TEST(DisconnectTrouble, NothingIsLostAndNoSecretKeptOverARealSecretService)
{
    if (!haveSecretServicePrograms())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    KeychainSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    auto environment = sandbox.environment();
    environment.insert(keyringServiceVariable, "KestruneTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto run = runWithKeyring(
        environment, sandbox.filePath("home"), QUuid::createUuid().toString(QUuid::WithoutBraces),
        "DisconnectKeyringChild.DISABLED_NothingIsLostAndNoSecretKeptWhenTheKeyringIsLockedRestartedOrReset");
    if (run.finished && run.exitCode == keyringDidNotStart)
        GTEST_SKIP() << "gnome-keyring-daemon could not be started here:\n" << run.output.toStdString();
    EXPECT_TRUE(run.passedOneTest()) << "exit " << run.exitCode << "\n" << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("pb-real-secret")) << "the child wrote a secret to its output";
}
