// The onboarding screen's view model against the application's providers: the token checks, a
// token GitHub accepts or refuses, the demo start, the busy flag, the token page and pasting; why
// the user is on the page when they did not sign out; and the local data of one GitHub login kept
// from another.
#include "core/routing/sign_in_redirect.h"
#include "features/auth/presentation/onboarding_view_model.h"
#include "features/demo/data/demo_seeds.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/settings/data/local_data_record.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/http/http_failure.h"
#include "support/next_start.h"
#include "support/productboard_sync_access.h"
#include "support/repository_sync_answers.h"
#include "support/screen/screen_container.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kestrune;
using namespace kestrune::test;
using Json = nlohmann::ordered_json;

namespace {

const QString goodToken = QStringLiteral("ghp_OnboardingSecret0123456789abcdefABCD");

class OnboardingTest : public ::testing::Test {
protected:
    void SetUp() override { app.signedOut(); }
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(app.capture, goodToken); }

    void answerUser(FakeResponse response)
    {
        app.github.setHandler([response](const RecordedRequest& r) {
            return r.path == "/user" ? response : FakeResponse::json(404, Json{{"message", "Not Found"}});
        });
    }
    std::unique_ptr<OnboardingViewModel> page()
    {
        return std::make_unique<OnboardingViewModel>(app.container(), &app.router());
    }
    SignInFlowState flow() { return app.container().read(signInFlowProvider); }
    bool keychainHolds(const char* key) { return app.store->entries().contains(QString::fromLatin1(key)); }

    ScreenContainer app;
};

TEST_F(OnboardingTest, ABlankTokenAsksForOneAndSendsNothing)
{
    for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t ")}) {
        auto vm = page();
        vm->setToken(typed);
        vm->signIn();
        EXPECT_EQ(vm->errorText(), "Please enter a GitHub token");
        EXPECT_FALSE(vm->busy());
        EXPECT_TRUE(app.github.requests().empty());
        EXPECT_TRUE(app.store->entries().isEmpty());
    }
}

TEST_F(OnboardingTest, AnAcceptedTokenIsStoredTrimmedWithItsLoginAndLandsOnWorkspaceSetup)
{
    answerUser(FakeResponse::json(200, Json{{"login", "octocat"}, {"avatar_url", "https://avatars.example/o.png"}}));
    auto vm = page();
    vm->setToken("  " + goodToken + "\n");
    vm->signIn();
    EXPECT_TRUE(vm->busy());
    ASSERT_TRUE(app.until([&] { return app.location() == "/workspace/setup"; }));
    ASSERT_TRUE(app.until([&] { return !flow().busy; }));

    EXPECT_EQ(app.store->entries().value("github_token"), goodToken);
    EXPECT_EQ(app.store->entries().value("github_user"), "octocat");
    ASSERT_EQ(app.github.requests().size(), 1u);
    EXPECT_EQ(app.github.requests()[0].header("Authorization").value_or(""), "Bearer " + goodToken.toUtf8());
    const AuthState state = *app.container().read(authStateProvider).valueOrPrevious();
    EXPECT_EQ(state.login(), "octocat");
    EXPECT_EQ(state.avatarUrl(), "https://avatars.example/o.png");
    // The next onboarding page (after a later sign-out) starts clean.
    EXPECT_FALSE(flow().error.has_value());
    EXPECT_TRUE(flow().typedToken.isEmpty());
}

TEST_F(OnboardingTest, ARefusedTokenEndsOnOnboardingWithTheErrorAndNothingInTheKeychain)
{
    const struct {
        const char* name;
        FakeResponse answer;
        QString error;
    } cases[] = {
        {"refused", FakeResponse::json(401, Json{{"message", "Bad credentials"}}),
         "Authentication failed: GitHub did not accept the token (401). Check the token, then sign in again."},
        {"server error", FakeResponse::json(503, Json::object()),
         "Authentication failed: GitHub had a server error (503). Try again later."},
        {"no login", FakeResponse::json(200, Json{{"id", 1}, {"login", 42}}),
         "Authentication failed: Exception: the GitHub user has no login"},
        {"not an object", FakeResponse::json(200, Json::array({1, 2})), "Authentication failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.capture.clear();
        answerUser(c.answer);
        auto vm = page();
        vm->setToken(goodToken);
        vm->signIn();
        ASSERT_TRUE(app.until([&] { return !flow().busy; }));
        ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));

        EXPECT_FALSE(keychainHolds(TokenStorage::githubTokenKey));
        EXPECT_FALSE(keychainHolds(TokenStorage::githubUserKey));
        EXPECT_FALSE(app.container().read(authStateProvider).valueOrPrevious()->isAuthenticated());
        EXPECT_TRUE(vm->errorText().startsWith(c.error)) << vm->errorText().toStdString();
        // The page the router makes after the sign-out shows the error and the typed text.
        auto rebuilt = page();
        EXPECT_EQ(rebuilt->errorText(), vm->errorText());
        EXPECT_EQ(rebuilt->token(), goodToken);
        EXPECT_FALSE(rebuilt->busy());
        EXPECT_TRUE(app.capture.anyContains("Sign in error: "));
        EXPECT_TRUE(app.capture.anyContains("Stack trace: "));
        EXPECT_NO_SECRET_IN_LOG(app.capture, goodToken);
    }
}

TEST_F(OnboardingTest, AKeychainThatCannotStoreTheTokenFailsTheSignInAndKeepsWhatWasStored)
{
    // What an earlier run left, which this start could not read back.
    async::waitFor(app.store->write("github_token", "ghp_EarlierRunToken"));
    async::waitFor(app.store->write("github_user", "octocat"));
    const auto before = app.store->entries();
    const struct {
        const char* name;
        MemorySecureStore::Condition condition;
        QString error;
    } cases[] = {
        {"refused", MemorySecureStore::Condition::unreachable,
         "Authentication failed: The keyring could not be reached. Make sure it is running, then try again."},
        {"locked", MemorySecureStore::Condition::locked,
         "Authentication failed: Your keyring is locked. Unlock it, then try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.store->setCondition(c.condition);
        auto vm = page();
        vm->setToken(goodToken);
        vm->signIn();
        ASSERT_TRUE(app.until([&] { return !flow().busy; }));
        EXPECT_EQ(vm->errorText(), c.error);
        EXPECT_TRUE(app.github.requests().empty());
        EXPECT_EQ(app.location(), "/onboarding");
        app.store->setCondition(MemorySecureStore::Condition::open);
        EXPECT_EQ(app.store->entries(), before);
        EXPECT_EQ(app.store->calls().filter("delete").size(), 0);
    }
}

TEST_F(OnboardingTest, TheDemoStartSelectsTheDemoWorkspaceAndLandsHomeAlsoWhenGenerationFails)
{
    for (const bool generationFails : {false, true}) {
        SCOPED_TRACE(generationFails ? "generation fails" : "generation succeeds");
        if (generationFails) {
            async::waitFor(app.container().notifier(authStateProvider)->signOut());
            ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
            async::waitFor(app.database->runRaw("DROP TABLE team_members"));
        }
        app.container().notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
        auto vm = page();
        vm->tryDemo();
        EXPECT_TRUE(vm->busy());
        ASSERT_TRUE(app.until([&] { return !flow().busy; }));
        ASSERT_TRUE(app.until([&] { return app.location() == "/"; }));
        EXPECT_EQ(app.container().read(selectedWorkspaceIdProvider), demo_seeds::kWorkspaceId);
        EXPECT_EQ(app.store->entries().value("github_token"), "sqhc_nhjh");
        EXPECT_EQ(app.store->entries().value("github_user"), "Demo User");
        EXPECT_FALSE(flow().error.has_value());
        if (generationFails) {
            EXPECT_TRUE(app.messages().shown());
            EXPECT_TRUE(app.messages().text().startsWith("Failed to generate demo data: "))
                << app.messages().text().toStdString();
        } else {
            EXPECT_FALSE(app.messages().shown());
            EXPECT_EQ(app.count("workspaces"), 1);
        }
    }
}

TEST_F(OnboardingTest, WhileGitHubChecksTheTokenTheUserStaysOnOnboardingAndBusy)
{
    answerUser(FakeResponse::json(200, Json{{"login", "octocat"}}));
    app.github.hold("/user");
    auto vm = page();
    vm->setToken(goodToken);
    vm->signIn();
    ASSERT_TRUE(app.until([&] { return app.github.requests().size() == 1; }));
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);

    EXPECT_EQ(app.location(), "/onboarding");
    EXPECT_TRUE(vm->busy());
    EXPECT_FALSE(isSignedIn(app.container().read(authStateProvider)));
    EXPECT_EQ(app.github.requests().size(), 1u);

    app.github.release("/user");
    ASSERT_TRUE(app.until([&] { return app.location() == "/workspace/setup"; }));
    EXPECT_TRUE(isSignedIn(app.container().read(authStateProvider)));
}

// GitHub as several accounts see it: "/user" names the login of the token sent, a revoked token is
// refused everywhere, and the repository "acme/api" is served to anyone.
class Accounts {
public:
    Accounts()
    {
        app.signedOut();
        serveRepositorySync(answers, "acme/api");
        app.github.setHandler([this](const RecordedRequest& r) {
            const QByteArray token = r.header("Authorization").value_or("").mid(7);
            const auto login = logins.find(token);
            if (revoked.count(token) || (r.path == "/user" && login == logins.end()))
                return FakeResponse::json(401, Json{{"message", "Bad credentials"}});
            if (r.path == "/user")
                return FakeResponse::json(200, Json{{"login", login->second.toStdString()}});
            const auto answer = answers.find(r.path);
            return answer != answers.end() ? answer->second : FakeResponse::json(404, Json{{"message", "Not Found"}});
        });
    }

    SignInFlowState flow() { return app.container().read(signInFlowProvider); }
    // Lands on the set-up, or on the cockpit of the data the login keeps (`kept`).
    void signIn(const QByteArray& token, bool kept = false)
    {
        auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
        vm->setToken(QString::fromLatin1(token));
        vm->signIn();
        ASSERT_TRUE(app.until([&] { return !flow().busy; }));
        ASSERT_EQ(app.location(), kept ? "/" : "/workspace/setup") << flow().error.value_or("").toStdString();
    }
    void startDemo()
    {
        auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
        vm->tryDemo();
        ASSERT_TRUE(app.until([&] { return !flow().busy && app.location() == "/"; }));
    }
    // A synced workspace with a Productboard connection.
    void makeData()
    {
        async::waitFor(app.database->insertWorkspace(
            WorkspacesCompanion{.id = QString("w1"), .name = QString("Acme"), .createdAt = qint64(1)}));
        async::waitFor(app.database->insertRepository(repositoryRow("w1", "r1", "acme/api")));
        async::waitFor(app.container().notifier(syncProvider)->syncWorkspace("w1"));
        ASSERT_GT(app.count("contributors"), 0);
        async::waitFor(app.store->write(ProductboardSyncServiceTestAccess::tokenKey("w1"), "pb-secret"));
    }
    // GitHub stops accepting the token in use; the next request signs the user out.
    void revoke(const QByteArray& token)
    {
        revoked.insert(token);
        const auto github = app.container().read(githubClientProvider);
        EXPECT_EQ(failureOf<HttpError>(github->getCurrentUser()).response()->status, 401);
        ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
    }
    bool holdsProductboardKey()
    {
        for (const QString& key : app.store->entries().keys())
            if (key.startsWith(QLatin1String(ProductboardSyncService::tokenKeyPrefix)))
                return true;
        return false;
    }

    ScreenContainer app;
    std::map<QByteArray, FakeResponse> answers;
    std::map<QByteArray, QString> logins{
        {"ghp_octocat1", "octocat"}, {"ghp_octocat2", "OctoCat"}, {"ghp_hubot", "hubot"}};
    std::set<QByteArray> revoked;
};

class AccountsTest : public ::testing::Test, public Accounts {};

TEST_F(AccountsTest, A401SignOutSaysWhyOnTheNextOnboardingPage)
{
    signIn("ghp_octocat1");
    revoke("ghp_octocat1");
    auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
    EXPECT_EQ(vm->errorText(), "GitHub rejected your token, so you were signed out. Sign in again.");
    EXPECT_FALSE(app.store->entries().contains("github_token"));

    // A new attempt replaces the reason with its own outcome.
    vm->setToken("ghp_unknown");
    vm->signIn();
    EXPECT_EQ(vm->errorText(), "");
    ASSERT_TRUE(app.until([&] { return !flow().busy; }));
    EXPECT_TRUE(vm->errorText().startsWith("Authentication failed: ")) << vm->errorText().toStdString();
}

TEST(AccountSwitch, AnotherLoginFindsNothingOfThePreviousOneAndTheSameLoginKeepsEverything)
{
    const struct {
        const char* name;
        QByteArray first;  // empty: the demo
        QByteArray second;
        bool cleared;
    } cases[] = {
        {"another login", "ghp_octocat1", "ghp_hubot", true},
        {"the same login with a new token", "ghp_octocat1", "ghp_octocat2", false},
        {"the demo, then a GitHub login", "", "ghp_octocat1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts;
        auto& app = accounts.app;
        if (c.first.isEmpty()) {
            accounts.startDemo();
            async::waitFor(
                app.store->write(ProductboardSyncServiceTestAccess::tokenKey(demo_seeds::kWorkspaceId), "pb-secret"));
            // Leaving the demo the way workspace setup does.
            async::waitFor(app.container().notifier(authStateProvider)->signOut());
            ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
        } else {
            accounts.signIn(c.first);
            accounts.makeData();
            accounts.revoke(c.first);
        }
        const QStringList before = app.tablesWithRows();
        ASSERT_FALSE(before.isEmpty());

        accounts.signIn(c.second, !c.cleared);
        if (c.cleared) {
            EXPECT_EQ(app.tablesWithRows(), QStringList());
            EXPECT_FALSE(accounts.holdsProductboardKey());
            EXPECT_FALSE(app.container().read(selectedWorkspaceIdProvider).has_value());
        } else {
            EXPECT_EQ(app.tablesWithRows(), before);
            EXPECT_TRUE(accounts.holdsProductboardKey());
        }
        EXPECT_EQ(readLocalDataRecord().owner.value_or("").toLower(), accounts.logins.at(c.second).toLower());
        EXPECT_FALSE(app.store->entries().contains("local_data_owner"));
    }
}

TEST(AccountSwitch, AfterAKeyringResetTheSameLoginKeepsEveryRowAndAnotherFindsNothing)
{
    for (const bool sameLogin : {true, false}) {
        SCOPED_TRACE(sameLogin ? "the same login" : "another login");
        Accounts accounts;
        auto& app = accounts.app;
        accounts.signIn("ghp_octocat1");
        accounts.makeData();
        const QStringList before = app.tablesWithRows();
        // The keyring is reset: every item is gone, and the next start finds no sign-in.
        for (const QString& key : app.store->entries().keys())
            async::waitFor(app.store->remove(key));
        app.container().invalidate(authStateProvider);
        ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));

        // The same login finds its workspace's cockpit, not the set-up.
        accounts.signIn(sameLogin ? "ghp_octocat2" : "ghp_hubot", sameLogin);
        EXPECT_FALSE(accounts.flow().question.has_value());
        EXPECT_EQ(app.tablesWithRows(), sameLogin ? before : QStringList());
        EXPECT_EQ(readLocalDataRecord().owner, QString(sameLogin ? "OctoCat" : "hubot"));
    }
}

TEST(AccountSwitch, TryDemoOverALoginsDataAsksFirstAndCancelKeepsEverything)
{
    Accounts accounts;
    auto& app = accounts.app;
    accounts.signIn("ghp_octocat1");
    accounts.makeData();
    accounts.revoke("ghp_octocat1");
    const QStringList before = app.tablesWithRows();

    auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
    vm->tryDemo();
    ASSERT_TRUE(app.until([&] { return vm->asking(); }));
    EXPECT_EQ(vm->questionTitle(), "Replace the local data?");
    EXPECT_TRUE(vm->questionText().startsWith("This computer holds the Kestrune data of @octocat: "))
        << vm->questionText().toStdString();
    EXPECT_EQ(vm->clearLabel(), "Clear and start demo");
    EXPECT_FALSE(vm->showKeep());
    EXPECT_TRUE(vm->busy());
    vm->answerCancel();
    ASSERT_TRUE(app.until([&] { return !vm->busy(); }));
    EXPECT_FALSE(vm->asking());
    EXPECT_EQ(vm->errorText(), "GitHub rejected your token, so you were signed out. Sign in again.");
    EXPECT_EQ(app.tablesWithRows(), before);
    EXPECT_TRUE(accounts.holdsProductboardKey());
    EXPECT_EQ(app.location(), "/onboarding");

    vm->tryDemo();
    ASSERT_TRUE(app.until([&] { return vm->asking(); }));
    vm->answerClear();
    ASSERT_TRUE(app.until([&] { return !accounts.flow().busy && app.location() == "/"; }));
    EXPECT_FALSE(accounts.holdsProductboardKey());
    const auto names = async::waitFor(app.database->selectRaw("SELECT id FROM workspaces"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(std::get<QString>(names.at(0).values().at(0)), demo_seeds::kWorkspaceId);
    EXPECT_EQ(readLocalDataRecord().owner, QString("Demo User"));
}

TEST(AccountSwitch, DataWhoseOwnerIsNotKnownIsKeptOrClearedAsTheUserAnswers)
{
    const struct {
        const char* name;
        LocalDataAnswer answer;
        bool signedIn;
        bool kept;
    } cases[] = {
        {"cancel", LocalDataAnswer::cancel, false, true},
        {"keep", LocalDataAnswer::keep, true, true},
        {"clear", LocalDataAnswer::clear, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts;
        auto& app = accounts.app;
        accounts.signIn("ghp_octocat1");
        accounts.makeData();
        accounts.revoke("ghp_octocat1");
        // Nothing says whose the data is any more.
        writeLocalDataRecord({});
        const QStringList before = app.tablesWithRows();

        auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
        vm->setToken("ghp_hubot");
        vm->signIn();
        ASSERT_TRUE(app.until([&] { return vm->asking(); }));
        EXPECT_EQ(vm->questionTitle(), "Keep the local data?");
        EXPECT_TRUE(vm->questionText().startsWith("This computer holds Kestrune data of an earlier sign-in whose "
                                                  "GitHub login is not known"))
            << vm->questionText().toStdString();
        EXPECT_TRUE(vm->questionText().contains("@hubot"));
        EXPECT_TRUE(vm->showKeep());
        EXPECT_FALSE(isSignedIn(app.container().read(authStateProvider))) << "let in before the answer";
        app.container().notifier(signInFlowProvider)->answer(c.answer);
        ASSERT_TRUE(app.until([&] { return !accounts.flow().busy; }));

        EXPECT_EQ(isSignedIn(app.container().read(authStateProvider)), c.signedIn);
        EXPECT_EQ(app.location(), !c.signedIn ? "/onboarding" : c.kept ? "/" : "/workspace/setup");
        EXPECT_EQ(app.tablesWithRows(), c.kept ? before : QStringList());
        EXPECT_EQ(app.store->entries().contains("github_token"), c.signedIn);
        EXPECT_EQ(readLocalDataRecord().owner, c.signedIn ? std::optional<QString>("hubot") : std::nullopt);
        EXPECT_FALSE(accounts.flow().error.has_value());
    }
}

TEST(AccountSwitch, AnOwnerThatEarlierVersionsKeptInTheKeychainMovesBesideTheData)
{
    Accounts accounts;
    auto& app = accounts.app;
    accounts.signIn("ghp_octocat1");
    accounts.makeData();
    accounts.revoke("ghp_octocat1");
    writeLocalDataRecord({});
    async::waitFor(app.store->write("local_data_owner", "octocat"));
    const QStringList before = app.tablesWithRows();

    accounts.signIn("ghp_octocat2", true);
    EXPECT_EQ(app.tablesWithRows(), before);
    EXPECT_EQ(readLocalDataRecord().owner, QString("OctoCat"));
    EXPECT_FALSE(app.store->entries().contains("local_data_owner"));
}

TEST_F(OnboardingTest, ADemoCutOffHalfWayIsTakenForTheDemosOwnData)
{
    // The run ends while the demo sign-in waits on the keychain, its rows written.
    app.store->hold(MemorySecureStore::Operation::write);
    auto vm = page();
    vm->tryDemo();
    ASSERT_TRUE(app.until([&] { return app.store->waiting() == 1; }));
    ASSERT_GT(app.count("workspaces"), 0);
    NextStart next(app);
    ASSERT_EQ(next.start().phase, AppStartState::Phase::ready);
    ASSERT_EQ(next.location(), "/onboarding");

    // The next run's Try Demo asks nothing about whose data it is: it is the demo's.
    OnboardingViewModel again(next.container(), next.container().read(routerProvider).get());
    again.tryDemo();
    ASSERT_TRUE(app.until([&] { return again.asking() || !again.busy(); }));
    EXPECT_FALSE(again.asking()) << again.questionText().toStdString();
    EXPECT_TRUE(app.until([&] { return next.location() == "/"; }));
    app.store->failHeld();
}

TEST_F(OnboardingTest, AFailedDemoSignInStaysWithItsError)
{
    app.store->setFailing(MemorySecureStore::Operation::write, true);
    auto vm = page();
    vm->tryDemo();
    ASSERT_TRUE(app.until([&] { return !flow().busy; }));
    EXPECT_TRUE(vm->errorText().startsWith("Failed to load demo: ")) << vm->errorText().toStdString();
    EXPECT_EQ(app.location(), "/onboarding");
}

TEST_F(OnboardingTest, WhileBusyOnlyPasteStillWorks)
{
    app.github.setHandler([](const RecordedRequest&) { return FakeResponse::silence(); });
    auto vm = page();
    vm->setToken(goodToken);
    vm->signIn();
    ASSERT_TRUE(app.until([&] { return app.github.requests().size() == 1; }));
    EXPECT_TRUE(vm->busy());
    vm->signIn();
    vm->tryDemo();
    app.clipboard->setText("ghp_pasted");
    vm->paste();
    EXPECT_EQ(vm->token(), "ghp_pasted");
    EXPECT_EQ(app.github.requests().size(), 1u);
    EXPECT_EQ(app.count("workspaces"), 0);
    EXPECT_TRUE(flow().busy);
}

TEST_F(OnboardingTest, PasteReplacesTheFieldOnlyWhenTheClipboardHasText)
{
    auto vm = page();
    vm->setToken("typed");
    vm->paste();
    EXPECT_EQ(vm->token(), "typed");
    app.clipboard->setText("ghp_fromClipboard");
    vm->paste();
    EXPECT_EQ(vm->token(), "ghp_fromClipboard");
}

TEST_F(OnboardingTest, TheTokenPageIsGitHubsNewTokenPageWithDescriptionAndScopes)
{
    auto vm = page();
    vm->openTokenCreationPage();
    ASSERT_EQ(app.opener->opened.size(), 1);
    EXPECT_EQ(
        app.opener->opened[0].toString(QUrl::FullyEncoded),
        "https://github.com/settings/tokens/new?description=Kestrune&scopes=repo,read:user,read:project,read:org");
    app.opener->refuseAll = true;
    vm->openTokenCreationPage();
    EXPECT_EQ(app.opener->opened.size(), 1);
}

}  // namespace
