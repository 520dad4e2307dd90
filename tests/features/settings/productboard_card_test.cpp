// The settings screen's Productboard card against the application's providers, Productboard
// played by a loopback fake server: the test of a stored token at load, the token rules, the
// failed test, Disconnect and its failure, a keyring that hides the token, and demo mode. The
// token never comes back into the field nor a log line.
#include "core/auth/auth_provider.h"
#include "core/network/github_sign_in.h"
#include "features/productboard/data/productboard_client.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/settings/presentation/productboard_connection_card_view_model.h"
#include "features/settings/presentation/settings_view_model.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/productboard_sync_access.h"
#include "support/screen/screen_container.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace kestrune {

// The card's private steps, for the tests: each awaited to its end.
class ProductboardConnectionCardViewModelTestAccess {
public:
    // Hands the private step's task back to the test, which passes it to async::waitFor, so the
    // checks that follow see the finished result and need no polling of busy().
    static QCoro::Task<> testConnection(ProductboardConnectionCardViewModel& card) { return card._testConnection(); }
    static QCoro::Task<> disconnect(ProductboardConnectionCardViewModel& card) { return card._disconnect(); }
};

}  // namespace kestrune

namespace {

using CardAccess = ProductboardConnectionCardViewModelTestAccess;

using Json = nlohmann::ordered_json;

// One value serves three checks: what the store holds, what the Authorization header carries, and
// what the log must not contain. It has no blanks at its ends, so it equals its own trimmed form.
const QString kCardToken = QStringLiteral("pb_CardSecretToken0123456789");

class ProductboardCardTest : public ::testing::Test {
protected:
    // The card's token is stored under a workspace's id, so a workspace has to exist and be
    // selected before a test saves a token or opens the page.
    void SetUp() override
    {
        app.signedInAs(QStringLiteral("ghp_SettingsToken"));
        workspace = async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Platform"));
        app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(workspace->id()));
    }
    // Runs after each test of the fixture, also after one that stopped at a failed ASSERT, so the
    // log is searched on the failure paths too.
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(app.capture, kCardToken); }

    // Each call builds a new view model over the same container and store, which is how the tests
    // reopen the page. It waits for the workspaces alone; the card's own load may still be
    // running, so callers wait for the card separately.
    std::unique_ptr<SettingsViewModel> page()
    {
        auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(app.until([&] { return !vm->workspacesLoading(); }));
        return vm;
    }
    std::shared_ptr<ProductboardSyncService> service() { return app.container().read(productboardSyncServiceProvider); }
    // Reads the secure store directly under the workspace's key and not through the service or the
    // card, so it shows what was really kept. No value means there is no entry.
    std::optional<QString> storedToken()
    {
        return async::waitFor(app.store->read(ProductboardSyncServiceTestAccess::tokenKey(workspace->id())));
    }
    // Queues the answer for a coming request to /products, so it has to be called before the step
    // that sends one: before page() when a token is stored, otherwise before the test or click.
    void accept() { productboard.enqueue("/products", FakeResponse::json(200, Json{{"data", Json::array()}})); }
    void refuse() { productboard.enqueue("/products", FakeResponse::json(401, Json{{"message", "no"}})); }
    // Runs the event loop until the card is idle again.
    void settle(ProductboardConnectionCardViewModel* card)
    {
        // A card whose work is still waiting in the event loop already reads as idle, and the wait
        // below would end at once. This pass, 20 ms at most, lets that work start first.
        QEventLoop().processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(app.until([&] { return !card->busy(); }));
    }

    // Declared before the container, whose initializer reads baseUrl(). Members are destroyed in
    // reverse order, so the server also outlives the container that sends to it.
    FakeHttpServer productboard;
    ScreenContainer app{{productboardApiRootProvider.overrideWithValue(productboard.baseUrl())}};
    // Empty until SetUp creates the workspace; the tests dereference it without a check.
    std::optional<WorkspaceEntity> workspace;
};

TEST_F(ProductboardCardTest, AStoredTokenIsTestedAtLoadAndNeverPutBackIntoTheField)
{
    async::waitFor(service()->saveConfig(kCardToken, workspace->id()));
    accept();
    auto vm = page();
    auto* card = vm->productboardCard();
    ASSERT_TRUE(app.until([&] { return card->connected(); }));
    EXPECT_EQ(card->statusText(), "Connected");
    EXPECT_FALSE(card->expanded());
    EXPECT_TRUE(card->token().isEmpty());
    ASSERT_EQ(productboard.requests().size(), 1u);
    EXPECT_EQ(productboard.requests()[0].header("Authorization"), "Bearer " + kCardToken.toUtf8());

    // A token Productboard refuses at load: not connected, and the reason waits in the body.
    refuse();
    auto again = page();
    auto* refused = again->productboardCard();
    // The server has one request from the first page, so the second page's makes two. The count
    // can rise before the answer is handled, hence the check of busy() as well.
    ASSERT_TRUE(app.until([&] { return productboard.requests().size() == 2u && !refused->busy(); }));
    settle(refused);
    EXPECT_EQ(refused->statusText(), "Not connected (optional)");
    EXPECT_EQ(refused->errorText(), "Failed to connect. Check your API token.");
}

TEST_F(ProductboardCardTest, AStoredEmptyTokenIsNoConnectionAndNothingIsAsked)
{
    async::waitFor(service()->saveConfig(QString(), workspace->id()));
    auto vm = page();
    auto* card = vm->productboardCard();
    // There is no event to wait for when nothing should happen, so the loop runs for up to 50 ms
    // to give an unwanted request the chance to show up.
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    settle(card);
    EXPECT_FALSE(card->connected());
    EXPECT_EQ(card->statusText(), "Not connected (optional)");
    EXPECT_TRUE(productboard.requests().empty());
}

TEST_F(ProductboardCardTest, TheTokenIsTrimmedStoredBeforeTheTestAndABlankOneIsRefused)
{
    auto vm = page();
    auto* card = vm->productboardCard();
    settle(card);
    // Only whitespace, so trimming leaves nothing: the step ends with the message before it writes
    // to the store or sends a request.
    card->setToken(" \n\t ");
    async::waitFor(CardAccess::testConnection(*card));
    EXPECT_EQ(card->errorText(), "Please enter an API token");
    EXPECT_FALSE(storedToken().has_value());
    EXPECT_TRUE(productboard.requests().empty());

    // The blanks at both ends must be gone in the store and in the header, which are compared with
    // the bare token below.
    card->setToken("  " + kCardToken + "\n");
    refuse();
    async::waitFor(CardAccess::testConnection(*card));
    EXPECT_FALSE(card->connected());
    EXPECT_FALSE(card->busy());
    EXPECT_EQ(card->errorText(), "Failed to connect. Check your API token.");
    // Stored before the test, and kept after it failed.
    EXPECT_EQ(storedToken(), kCardToken);

    // The token is not set again: the same card repeats its test, and success has to clear the
    // error left by the refusal.
    accept();
    async::waitFor(CardAccess::testConnection(*card));
    EXPECT_TRUE(card->connected());
    EXPECT_TRUE(card->errorText().isEmpty());
    EXPECT_EQ(productboard.requests().back().header("Authorization"), "Bearer " + kCardToken.toUtf8());
}

TEST_F(ProductboardCardTest, DisconnectForgetsTheTokenAndAFailedOneSaysWhyAndStaysConnected)
{
    async::waitFor(service()->saveConfig(kCardToken, workspace->id()));
    accept();
    auto vm = page();
    auto* card = vm->productboardCard();
    ASSERT_TRUE(app.until([&] { return card->connected(); }));

    // Only removal fails; reading still works, so storedToken() can show that the entry survived.
    app.store->setFailing(MemorySecureStore::Operation::remove, true);
    async::waitFor(CardAccess::disconnect(*card));
    EXPECT_TRUE(card->connected());
    EXPECT_FALSE(card->busy());
    EXPECT_FALSE(card->errorText().isEmpty());
    EXPECT_EQ(storedToken(), kCardToken);

    // The same card tries again, so this also shows that a failed Disconnect leaves it usable and
    // that its error goes away on success.
    app.store->setFailing(MemorySecureStore::Operation::remove, false);
    async::waitFor(CardAccess::disconnect(*card));
    EXPECT_FALSE(card->connected());
    EXPECT_TRUE(card->errorText().isEmpty());
    EXPECT_FALSE(storedToken().has_value());

    // Reopened: not connected, the field empty, nothing asked.
    productboard.clearRequests();
    // The request log was emptied just before, as it still held the first page's test at load.
    // Whatever appears from here on comes from the reopened page.
    auto reopened = page();
    settle(reopened->productboardCard());
    EXPECT_FALSE(reopened->productboardCard()->connected());
    EXPECT_TRUE(reopened->productboardCard()->token().isEmpty());
    EXPECT_TRUE(productboard.requests().empty());
}

// A stored token behind a locked keyring is not "not connected": the header says what the sign-in
// page says, the body offers Try again instead of the field, and the key's name is never shown.
// Try again asks the keyring to unlock; answered, the stored token is tested as at load.
TEST_F(ProductboardCardTest, AKeyringThatHidesTheTokenIsSaidWithTryAgain)
{
    async::waitFor(service()->saveConfig(kCardToken, workspace->id()));
    app.store->setCondition(MemorySecureStore::Condition::locked);
    // The unlock prompt will count as dismissed, so asking the keyring leaves it locked until this
    // is switched on further down.
    app.store->setUnlockAnswered(false);
    auto vm = page();
    auto* card = vm->productboardCard();
    ASSERT_TRUE(app.until([&] { return card->keyringProblem(); }));
    const QString locked = QStringLiteral("Your keyring is locked. Unlock it, then try again.");
    EXPECT_EQ(card->statusText(), locked);
    EXPECT_EQ(card->errorText(), locked);
    EXPECT_FALSE(card->connected());

    // Declared after the view model, so it is destroyed first and the QML never outlives the
    // object it is bound to.
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(QUrl("qrc:/Kestrune/features/settings/presentation/ProductboardConnectionCard.qml"),
                                  vm->productboardCard(), QSize(600, 400)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboardCard"); }));
    EXPECT_EQ(screen.text("settings.productboard.status"), locked);
    // The card starts folded; the header click opens the body, where the retry button stands in
    // place of the field and Connect.
    screen.click("settings.productboard.header");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboard.retry"); }));
    EXPECT_FALSE(screen.isShown("settings.productboard.token.input"));
    EXPECT_FALSE(screen.isShown("settings.productboard.connect"));

    // The prompt dismissed: still locked, still said.
    const int unlocks = app.store->unlockCalls();
    // The count of unlock calls was taken just before, and the wait compares with it, so calls
    // made during the load do not matter. The card is idle before the click too, so busy() alone
    // would prove nothing.
    screen.click("settings.productboard.retry");
    ASSERT_TRUE(app.until([&] { return app.store->unlockCalls() == unlocks + 1 && !card->busy(); }));
    settle(card);
    EXPECT_TRUE(card->keyringProblem());
    EXPECT_EQ(card->statusText(), locked);

    app.store->setUnlockAnswered(true);
    // Queued before the click, because a successful unlock goes straight on to test the stored
    // token.
    accept();
    screen.click("settings.productboard.retry");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboard.disconnect"); }));
    EXPECT_EQ(screen.text("settings.productboard.status"), "Connected");
    EXPECT_FALSE(card->keyringProblem());
    EXPECT_TRUE(card->errorText().isEmpty());
    // One request in the whole test: neither the load nor the dismissed prompt reached the server.
    EXPECT_EQ(productboard.requests().size(), 1u);
}

// In demo mode the stored token is not tried: nothing reaches Productboard, and the card says why.
TEST_F(ProductboardCardTest, InDemoModeNothingIsSent)
{
    async::waitFor(service()->saveConfig(kCardToken, workspace->id()));
    // Replaces the sign-in from SetUp and comes before page(), so the card's load already runs in
    // demo mode with a token in the store.
    async::waitFor(app.container().notifier(authStateProvider)->signInAsDemo());
    auto vm = page();
    auto* card = vm->productboardCard();
    // The error text is the sign that the load has made its decision; an idle card could also mean
    // that it had not begun.
    ASSERT_TRUE(app.until([&] { return !card->errorText().isEmpty(); }));
    settle(card);
    EXPECT_EQ(card->errorText(), QString::fromLatin1(GitHubSignInRequired::text));
    EXPECT_EQ(card->statusText(), "Not connected (optional)");
    EXPECT_TRUE(productboard.requests().empty());
}

TEST_F(ProductboardCardTest, TheCardOnTheScreenOpensAndConnects)
{
    auto vm = page();
    settle(vm->productboardCard());
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(QUrl("qrc:/Kestrune/features/settings/presentation/ProductboardConnectionCard.qml"),
                                  vm->productboardCard(), QSize(600, 400)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboardCard"); }));
    EXPECT_EQ(screen.text("settings.productboard.status"), "Not connected (optional)");
    EXPECT_FALSE(screen.isShown("settings.productboard.body"));
    screen.click("settings.productboard.header");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboard.connect"); }));

    // Pressed with the field still empty, so no answer is queued: the refusal happens before any
    // request.
    screen.click("settings.productboard.connect");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboard.error"); }));
    EXPECT_EQ(screen.text("settings.productboard.error"), "Please enter an API token");
    // The error can be selected with the mouse and copied.
    EXPECT_EQ(screen.copyByMouse("settings.productboard.error"), screen.text("settings.productboard.error"));

    screen.type("settings.productboard.token.input", kCardToken);
    accept();
    screen.click("settings.productboard.connect");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("settings.productboard.disconnect"); }));
    EXPECT_EQ(screen.text("settings.productboard.status"), "Connected");
    // Once connected, Disconnect takes the field's place, so the typed token is no longer on the
    // screen.
    EXPECT_FALSE(screen.isShown("settings.productboard.token.input"));
    EXPECT_FALSE(screen.isShown("settings.productboard.error"));
}

}  // namespace
