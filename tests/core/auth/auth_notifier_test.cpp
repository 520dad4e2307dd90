// The sign-in state: what build() restores from the keychain, the sign-in, user-info and sign-out
// operations with their published states and console lines, and their failures.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "held_secure_store.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace kestrune;
using Operation = MemorySecureStore::Operation;

namespace {

const QString token = QStringLiteral("ghp_NotifierTestToken42");
const QString login = QStringLiteral("octo-login-secret");

// A readable form of the state: "data(token=..., login=..., avatar=...)", "loading", "error(...)".
QString describe(const AsyncValue<AuthState>& value)
{
    auto field = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    QString held;
    if (const auto& s = value.valueOrPrevious())
        held = "token=" + field(s->token()) + ", login=" + field(s->login()) + ", avatar=" + field(s->avatarUrl());
    if (value.hasData())
        return "data(" + held + ")";
    if (value.hasError())
        return "error(" + value.errorText() + ")";
    return held.isEmpty() ? QStringLiteral("loading") : "loading(" + held + ")";
}

class AuthNotifierTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_NO_SECRET_IN_LOG(capture, token);
        EXPECT_NO_SECRET_IN_LOG(capture, login);
    }

    MemorySecureStore& memory() { return store->memory(); }
    void stored(const QString& key, const QString& value) { async::waitFor(memory().write(key, value)); }

    // The state once build() has finished.
    AuthState loaded() { return async::waitFor(container.future(authStateProvider)); }
    std::shared_ptr<AuthNotifier> notifier() { return container.notifier(authStateProvider); }
    AsyncValue<AuthState> state() { return container.read(authStateProvider); }

    std::shared_ptr<test::HeldSecureStore> store = std::make_shared<test::HeldSecureStore>();
    test::LogCapture capture;
    ProviderContainer container{{secureStoreProvider.overrideWithValue(store)}};
};

TEST_F(AuthNotifierTest, BuildRestoresTheStoredTokenAndLogin)
{
    struct Case {
        const char* name;
        std::optional<QString> storedToken;
        std::optional<QString> storedLogin;
        MemorySecureStore::Condition condition;
        QString expected;
        QStringList lines;
    };
    using Condition = MemorySecureStore::Condition;
    const QString loadingLine = "AuthNotifier.build() - Loading stored auth state...";
    const Case cases[] = {
        {"token and login",
         token,
         login,
         Condition::open,
         "data(token=" + token + ", login=" + login + ", avatar=null)",
         {loadingLine, "TokenStorage.read(github_token): found", "TokenStorage.read(github_user): found",
          "AuthNotifier.build() - Found stored token"}},
        {"token without login",
         token,
         std::nullopt,
         Condition::open,
         "data(token=" + token + ", login=null, avatar=null)",
         {loadingLine, "TokenStorage.read(github_token): found", "TokenStorage.read(github_user): null",
          "AuthNotifier.build() - Found stored token"}},
        {"demo marker",
         QString("sqhc_nhjh"),
         QString("Demo User"),
         Condition::open,
         "data(token=sqhc_nhjh, login=Demo User, avatar=null)",
         {loadingLine, "TokenStorage.read(github_token): found", "TokenStorage.read(github_user): found",
          "AuthNotifier.build() - Found stored token"}},
        {"login without token",
         std::nullopt,
         login,
         Condition::open,
         "data(token=null, login=null, avatar=null)",
         {loadingLine, "TokenStorage.read(github_token): null", "TokenStorage.read(github_user): found",
          "AuthNotifier.build() - No stored token found"}},
        {"nothing stored",
         std::nullopt,
         std::nullopt,
         Condition::open,
         "data(token=null, login=null, avatar=null)",
         {loadingLine, "TokenStorage.read(github_token): null", "TokenStorage.read(github_user): null",
          "AuthNotifier.build() - No stored token found"}},
        // A keychain that is locked or out of reach signs nobody out: it says why the user is asked.
        {"keychain out of reach",
         token,
         login,
         Condition::unreachable,
         "data(token=null, login=null, avatar=null)",
         {loadingLine,
          "TokenStorage.read(github_token) error: Secure store read of github_token failed: store unavailable",
          "Error loading stored auth state: Secure store read of github_token failed: store unavailable"}},
        {"keychain locked",
         token,
         login,
         Condition::locked,
         "data(token=null, login=null, avatar=null)",
         {loadingLine,
          "TokenStorage.read(github_token) error: Secure store read of github_token failed: the keyring is locked",
          "Error loading stored auth state: Secure store read of github_token failed: the keyring is locked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<test::HeldSecureStore>();
        if (c.storedToken)
            async::waitFor(held->memory().write("github_token", *c.storedToken));
        if (c.storedLogin)
            async::waitFor(held->memory().write("github_user", *c.storedLogin));
        const auto before = held->memory().entries();
        const auto callsBefore = held->memory().calls().size();
        held->memory().setCondition(c.condition);
        capture.clear();

        ProviderContainer fresh({secureStoreProvider.overrideWithValue(held)});
        const AuthState state = async::waitFor(fresh.future(authStateProvider));
        EXPECT_EQ(describe(fresh.read(authStateProvider)), c.expected);
        EXPECT_EQ(state.isAuthenticated(), c.storedToken.has_value() && c.condition == Condition::open);
        const SignOutReason reason = c.condition == Condition::locked        ? SignOutReason::keychainLocked
                                     : c.condition == Condition::unreachable ? SignOutReason::keychainUnavailable
                                                                             : SignOutReason::none;
        EXPECT_EQ(state.signOutReason(), reason);
        EXPECT_EQ(capture.lines(), c.lines);
        // Loading changes nothing in the keychain.
        EXPECT_EQ(held->memory().entries(), before);
        EXPECT_EQ(held->memory().calls().mid(callsBefore),
                  QStringList({"read github_token"})
                      + (c.condition == Condition::open ? QStringList{"read github_user"} : QStringList{}));
    }
}

TEST_F(AuthNotifierTest, TryingAgainUnlocksTheKeychainAndRestoresTheSignIn)
{
    stored("github_token", token);
    stored("github_user", login);
    memory().setCondition(MemorySecureStore::Condition::locked);
    ASSERT_EQ(loaded().signOutReason(), SignOutReason::keychainLocked);

    // The prompt dismissed: still locked, still nothing deleted.
    memory().setUnlockAnswered(false);
    async::waitFor(notifier()->retryRestore());
    EXPECT_EQ(state().requireValue().signOutReason(), SignOutReason::keychainLocked);
    EXPECT_EQ(memory().entries().size(), 2);

    memory().setUnlockAnswered(true);
    capture.clear();
    async::waitFor(notifier()->retryRestore());
    EXPECT_EQ(describe(state()), "data(token=" + token + ", login=" + login + ", avatar=null)");
    EXPECT_TRUE(state().requireValue().isAuthenticated());
    EXPECT_EQ(memory().unlockCalls(), 2);
    EXPECT_EQ(capture.lines().first(), "TokenStorage.unlock(): unlocked");
}

TEST_F(AuthNotifierTest, BuildThatCannotReachTheStoreStillEndsSignedOut)
{
    ProviderContainer broken({secureStoreProvider.overrideWith(
        [](Ref&) -> std::shared_ptr<SecureStore> { throw std::runtime_error("no keychain here"); })});
    const AuthState state = async::waitFor(broken.future(authStateProvider));
    EXPECT_FALSE(state.isAuthenticated());
    EXPECT_EQ(capture.lines(), (QStringList{"AuthNotifier.build() - Loading stored auth state...",
                                            "Error loading stored auth state: no keychain here"}));
}

TEST_F(AuthNotifierTest, SignInWithTokenStoresItAndPublishesOnlyTheToken)
{
    stored("github_user", "earlier-login");
    loaded();
    QStringList seen;
    auto subscription =
        container.listen(authStateProvider, [&](const AsyncValue<AuthState>& v) { seen << describe(v); });
    capture.clear();

    async::waitFor(notifier()->signInWithToken(token));

    EXPECT_EQ(seen, (QStringList{"loading(token=null, login=null, avatar=null)",
                                 "data(token=" + token + ", login=null, avatar=null)"}));
    // Sent with requests, but not signed in until GitHub named its user.
    EXPECT_TRUE(state().requireValue().checking());
    EXPECT_FALSE(state().requireValue().isAuthenticated());
    EXPECT_EQ(memory().entries().value("github_token"), token);
    // The login of an earlier run stays until updateUserInfo or signOut replaces it.
    EXPECT_EQ(memory().entries().value("github_user"), "earlier-login");
    EXPECT_EQ(capture.lines(), (QStringList{"TokenStorage.write(github_token): written", "Token stored successfully"}));

    async::waitFor(notifier()->updateUserInfo(login));
    EXPECT_FALSE(state().requireValue().checking());
    EXPECT_TRUE(state().requireValue().isAuthenticated());
}

TEST_F(AuthNotifierTest, SignInAsDemoStoresAndPublishesTheDemoUser)
{
    loaded();
    capture.clear();
    async::waitFor(notifier()->signInAsDemo());
    EXPECT_EQ(describe(state()), "data(token=sqhc_nhjh, login=Demo User, avatar=null)");
    EXPECT_EQ(memory().entries(),
              (QMap<QString, QString>{{"github_token", "sqhc_nhjh"}, {"github_user", "Demo User"}}));
    EXPECT_EQ(capture.lines(), (QStringList{"TokenStorage.write(github_token): written",
                                            "TokenStorage.write(github_user): written", "Demo mode activated"}));
}

TEST_F(AuthNotifierTest, ASignInThatCannotStoreEndsInTheErrorStateAndRaises)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<>(AuthNotifier&)> call;
        QString line;
    };
    const QString storeError = "Secure store write of github_token failed: store unavailable";
    const Case cases[] = {
        {"token", [](AuthNotifier& n) { return n.signInWithToken(token); }, "Error storing token: " + storeError},
        {"demo", [](AuthNotifier& n) { return n.signInAsDemo(); }, "Error activating demo mode: " + storeError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<test::HeldSecureStore>();
        ProviderContainer fresh({secureStoreProvider.overrideWithValue(held)});
        async::waitFor(fresh.future(authStateProvider));
        held->memory().setFailing(Operation::write, true);
        capture.clear();

        EXPECT_THROW(async::waitFor(c.call(*fresh.notifier(authStateProvider))), SecureStoreError);
        const auto after = fresh.read(authStateProvider);
        ASSERT_TRUE(after.hasError());
        EXPECT_EQ(after.errorText(), storeError);
        EXPECT_TRUE(held->memory().entries().isEmpty());
        EXPECT_FALSE(after.valueOrPrevious() && after.valueOrPrevious()->isAuthenticated());
        EXPECT_EQ(capture.lines(), (QStringList{"TokenStorage.write(github_token) error: " + storeError, c.line}));
    }
}

TEST_F(AuthNotifierTest, UpdateUserInfoStoresTheLoginAndKeepsTheAvatarWhenNoneIsGiven)
{
    stored("github_token", token);
    loaded();
    capture.clear();

    async::waitFor(notifier()->updateUserInfo(login, QString("https://avatars.example/1")));
    EXPECT_EQ(describe(state()), "data(token=" + token + ", login=" + login + ", avatar=https://avatars.example/1)");
    async::waitFor(notifier()->updateUserInfo("second-login", std::nullopt));
    EXPECT_EQ(describe(state()), "data(token=" + token + ", login=second-login, avatar=https://avatars.example/1)");

    EXPECT_EQ(memory().entries().value("github_user"), "second-login");
    EXPECT_EQ(capture.lines(),
              (QStringList{"TokenStorage.write(github_user): written", "TokenStorage.write(github_user): written"}));
}

TEST_F(AuthNotifierTest, UpdateUserInfoGoesOnWhenTheLoginCannotBeStored)
{
    stored("github_token", token);
    loaded();
    memory().setFailing(Operation::write, true);
    capture.clear();

    EXPECT_NO_THROW(async::waitFor(notifier()->updateUserInfo(login, QString("https://avatars.example/2"))));
    EXPECT_EQ(describe(state()), "data(token=" + token + ", login=" + login + ", avatar=https://avatars.example/2)");
    const QString storeError = "Secure store write of github_user failed: store unavailable";
    EXPECT_EQ(capture.lines(), (QStringList{"TokenStorage.write(github_user) error: " + storeError,
                                            "Error storing username: " + storeError}));
}

TEST_F(AuthNotifierTest, UpdateUserInfoWithoutAnyStateValueGivesASignedOutStateWithTheLogin)
{
    stored("github_token", token);
    // build() waits for the keychain, so the state holds no value at all.
    store->hold(Operation::read);
    ASSERT_TRUE(state().isLoading());
    ASSERT_FALSE(state().hasValue());

    async::waitFor(notifier()->updateUserInfo(login, QString("https://avatars.example/3")));
    EXPECT_EQ(describe(state()), "data(token=null, login=" + login + ", avatar=https://avatars.example/3)");
    EXPECT_FALSE(state().requireValue().isAuthenticated());
    EXPECT_EQ(memory().entries().value("github_user"), login);
    store->release();
}

TEST_F(AuthNotifierTest, SignOutForgetsTheLoginThenTheTokenAndEndsSignedOut)
{
    for (const bool storedBefore : {true, false}) {
        SCOPED_TRACE(storedBefore ? "signed in" : "nothing stored");
        auto held = std::make_shared<test::HeldSecureStore>();
        if (storedBefore) {
            async::waitFor(held->memory().write("github_token", token));
            async::waitFor(held->memory().write("github_user", login));
        }
        ProviderContainer fresh({secureStoreProvider.overrideWithValue(held)});
        async::waitFor(fresh.future(authStateProvider));
        QStringList seen;
        auto subscription =
            fresh.listen(authStateProvider, [&](const AsyncValue<AuthState>& v) { seen << describe(v); });
        capture.clear();

        EXPECT_NO_THROW(async::waitFor(fresh.notifier(authStateProvider)->signOut(SignOutReason::tokenRejected)));
        // No loading step: the one change is to the empty state, which says why.
        EXPECT_EQ(seen, QStringList{"data(token=null, login=null, avatar=null)"});
        EXPECT_EQ(fresh.read(authStateProvider).requireValue().signOutReason(), SignOutReason::tokenRejected);
        EXPECT_TRUE(held->memory().entries().isEmpty());
        EXPECT_EQ(capture.lines(), (QStringList{"TokenStorage.delete(github_user): deleted",
                                                "TokenStorage.delete(github_token): deleted"}));
    }
}

TEST_F(AuthNotifierTest, ASignOutWhoseDeleteFailsRaisesAndStaysSignedIn)
{
    using Condition = MemorySecureStore::Condition;
    const struct {
        const char* name;
        Condition condition;
        const char* heldBack;  // a key whose delete alone fails
        QString error;
    } cases[] = {
        {"keychain locked", Condition::locked, nullptr,
         "Secure store delete of github_user failed: the keyring is locked"},
        {"keychain out of reach", Condition::unreachable, nullptr,
         "Secure store delete of github_user failed: store unavailable"},
        {"only the token refuses", Condition::open, "github_token", "Secure store call failed: the store went away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<test::HeldSecureStore>();
        async::waitFor(held->memory().write("github_token", token));
        async::waitFor(held->memory().write("github_user", login));
        ProviderContainer fresh({secureStoreProvider.overrideWithValue(held)});
        ASSERT_TRUE(async::waitFor(fresh.future(authStateProvider)).isAuthenticated());
        held->memory().setCondition(c.condition);
        if (c.heldBack)
            held->memory().hold(Operation::remove, c.heldBack);
        capture.clear();

        bool raised = false;
        // Named: a coroutine lambda's captures live in the lambda, which must outlive the call.
        auto signOut = [&]() -> QCoro::Task<> {
            try {
                co_await fresh.notifier(authStateProvider)->signOut();
            } catch (const SecureStoreError&) {
                raised = true;
            }
        };
        auto signingOut = signOut();
        if (c.heldBack)
            held->memory().failHeld();
        async::waitFor(std::move(signingOut));

        EXPECT_TRUE(raised);
        EXPECT_TRUE(fresh.read(authStateProvider).requireValue().isAuthenticated()) << "signed out with a token stored";
        EXPECT_EQ(held->memory().entries().value("github_token"), token);
        EXPECT_EQ(capture.lines().last(), "Error during sign out: " + c.error);
    }
}

TEST_F(AuthNotifierTest, CopyWithKeepsTheTokenAndTheAvatarWhenNoneIsGiven)
{
    const AuthState state({.token = token, .login = QString("a"), .avatarUrl = QString("https://x/1")});
    const AuthState renamed = state.copyWith(QString("b"));
    EXPECT_EQ(renamed.token(), token);
    EXPECT_EQ(renamed.login(), QString("b"));
    EXPECT_EQ(renamed.avatarUrl(), QString("https://x/1"));
    const AuthState cleared = state.copyWith(std::nullopt, QString("https://x/2"));
    EXPECT_EQ(cleared.login(), std::nullopt);
    EXPECT_EQ(cleared.avatarUrl(), QString("https://x/2"));
    EXPECT_FALSE(AuthState().isAuthenticated());
    EXPECT_TRUE(AuthState({.token = QString("sqhc_nhjh")}).isAuthenticated());
}

}  // namespace
