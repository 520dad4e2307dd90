// The sign-in page over a keychain that is locked or out of reach when the stored sign-in is read:
// nobody is signed out and nothing is cleared, the page says why with "Try again", the demo asks
// before it replaces a login's data, and a sign-in that cannot store its token changes nothing.
#include "core/routing/sign_in_redirect.h"
#include "features/auth/presentation/onboarding_view_model.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/settings/data/local_data_controller.h"
#include "features/settings/data/local_data_record.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/productboard_sync_access.h"
#include "support/screen/screen_container.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;
using Condition = MemorySecureStore::Condition;

namespace {

const QString troubleToken = QStringLiteral("ghp_KeychainTroubleSecret0123456789");

}  // namespace

TEST(KeychainTrouble, ALockedOrUnreachableKeychainAtStartSignsNobodyOutAndClearsNothing)
{
    const struct {
        const char* name;
        Condition condition;
        QString notice;
        QString problem;
    } cases[] = {
        {"locked", Condition::locked,
         "Your keyring is locked, so Kestrune cannot tell whether you are signed in. Unlock it, then try again. "
         "Nothing was signed out or cleared.",
         "Your keyring is locked. Unlock it, then try again."},
        {"out of reach", Condition::unreachable,
         "The keyring could not be reached, so Kestrune cannot tell whether you are signed in. Make sure it is "
         "running, then try again. Nothing was signed out or cleared.",
         "The keyring could not be reached. Make sure it is running, then try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenContainer app;
        app.signedInAs(troubleToken, "octocat");
        app.container().notifier(localDataControllerProvider)->recordOwner("octocat");
        const WorkspaceEntity workspace =
            async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Platform"));
        async::waitFor(app.store->write(ProductboardSyncServiceTestAccess::tokenKey(workspace.id()), "pb-secret"));
        const QStringList tables = app.tablesWithRows();
        const auto keychain = app.store->entries();

        // The next start meets the keychain in trouble.
        app.store->setCondition(c.condition);
        app.store->setUnlockAnswered(false);
        app.container().invalidate(authStateProvider);
        ASSERT_TRUE(app.until([&] { return app.container().read(authStateProvider).hasData(); }));
        EXPECT_EQ(app.location(), "/onboarding");
        auto vm = std::make_unique<OnboardingViewModel>(app.container(), &app.router());
        EXPECT_EQ(vm->keychainNotice(), c.notice);
        EXPECT_EQ(vm->errorText(), "");

        // The demo would replace octocat's data: it asks, and Cancel keeps everything.
        vm->tryDemo();
        ASSERT_TRUE(app.until([&] { return vm->asking(); }));
        EXPECT_TRUE(vm->questionText().startsWith("This computer holds the Kestrune data of @octocat"));
        vm->answerCancel();
        ASSERT_TRUE(app.until([&] { return !vm->busy(); }));
        // Clearing for the demo stops at the first secret it cannot remove, before any row.
        vm->tryDemo();
        ASSERT_TRUE(app.until([&] { return vm->asking(); }));
        vm->answerClear();
        ASSERT_TRUE(app.until([&] { return !vm->busy(); }));
        EXPECT_EQ(vm->errorText(), "Failed to load demo: " + c.problem);
        // A token sign-in cannot store its token: nothing else is tried or undone.
        vm->setToken(troubleToken + "-new");
        vm->signIn();
        ASSERT_TRUE(app.until([&] { return !vm->busy(); }));
        EXPECT_EQ(vm->errorText(), "Authentication failed: " + c.problem);
        EXPECT_TRUE(app.github.requests().empty());
        // "Try again" with the unlock prompt dismissed: still the notice.
        vm->retryKeychain();
        ASSERT_TRUE(app.until([&] { return !vm->retrying(); }));
        EXPECT_EQ(vm->keychainNotice(), c.notice);

        EXPECT_EQ(app.tablesWithRows(), tables);
        EXPECT_EQ(app.store->calls().filter("delete github").size(), 0);
        EXPECT_EQ(readLocalDataRecord().owner, QString("octocat"));
        app.store->setCondition(Condition::open);
        EXPECT_EQ(app.store->entries(), keychain);

        // Back (for a locked keyring: unlocked through the prompt), "Try again" signs the user in.
        if (c.condition == Condition::locked) {
            app.store->setCondition(Condition::locked);
            app.store->setUnlockAnswered(true);
        }
        vm->retryKeychain();
        ASSERT_TRUE(app.until([&] { return app.location() == "/"; }));
        EXPECT_EQ(app.container().read(authStateProvider).requireValue().login(), QString("octocat"));
        EXPECT_EQ(app.tablesWithRows(), tables);
        EXPECT_NO_SECRET_IN_LOG(app.capture, troubleToken);
    }
}
