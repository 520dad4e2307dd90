// The push dialog's QML over its view model (offscreen): the form appears once a parent is chosen,
// the push button runs the pushes and the results replace the form; the demo's notice and a locked
// keyring's Try again; opened over a window, it goes when closed.
#include "core/auth/auth_provider.h"
#include "core/network/github_sign_in.h"
#include "core/routing/placeholder_view_model.h"
#include "push_dialog_fixture.h"

#include "features/productboard/presentation/show_push_to_productboard_dialog.h"
#include "support/screen/screen_harness.h"

#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QUrl kDialog(QStringLiteral("qrc:/Kestrune/features/productboard/presentation/PushToProductboardDialog.qml"));

TEST_F(PushDialogTest, TheFormLeadsToTheResults)
{
    connect();
    serveLists();
    auto vm = open({dialogMilestone("m1", "One"), dialogMilestone("m2", "Two")});
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kDialog, vm.get(), QSize(900, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.form"); }));
    EXPECT_FALSE(screen.isShown("pushToProductboard.milestones"));
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
    EXPECT_EQ(screen.text("pushToProductboard.close"), "Cancel");
    const QQuickItem* row = screen.find("pushToProductboard.buttons");
    const QQuickItem* cancel = screen.find("pushToProductboard.close");
    ASSERT_TRUE(row && cancel);
    const auto left = [&](const QQuickItem* item) { return item->mapToItem(row, QPointF(0, 0)).x(); };
    const auto right = [&](const QQuickItem* item) { return left(item) + item->width(); };
    // Without a parent feature there is no push button, and no room kept for it.
    EXPECT_NEAR(right(cancel), row->width(), 0.5);

    vm->selectParentFeature(0);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.push"); }));
    // The button takes the row's end, Cancel beside it.
    const QQuickItem* push = screen.find("pushToProductboard.push");
    EXPECT_NEAR(right(push), row->width(), 0.5);
    EXPECT_NEAR(left(push) - right(cancel), 8, 0.5);
    EXPECT_TRUE(screen.isShown("pushToProductboard.milestones"));
    EXPECT_EQ(screen.text("pushToProductboard.action.0"), "Create new");
    EXPECT_EQ(screen.text("pushToProductboard.push"), "Push 2 Milestones");
    screen.click("pushToProductboard.tick.1");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.text("pushToProductboard.push") == "Push 1 Milestone"; }));

    productboard.enqueue("/features", created("sf1"));
    screen.click("pushToProductboard.push");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.results"); }));
    EXPECT_EQ(screen.text("pushToProductboard.summary"), "Successfully pushed 1 milestone");
    // The list lays out its new rows when the window is next polished.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.text("pushToProductboard.result.0") == "Created"; }));
    EXPECT_EQ(screen.text("pushToProductboard.close"), "Close");
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
}

// A milestone pushed before brings its parent feature: the push button shows with the form, which
// comes only once the lists have arrived, after the dialog is drawn. Cancel at the row's end while
// the lists load, then Cancel and the push button, at the row's end.
TEST_F(PushDialogTest, TheButtonsKeepTheirOrderWhenTheFormAppearsLate)
{
    connect();
    serveLists();
    storeLink("m1", "f3", "Child");
    productboard.hold("/features");
    auto vm = std::make_unique<PushToProductboardViewModel>(app.container(),
                                                            QList<MilestoneEntity>{dialogMilestone("m1", "One")});
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kDialog, vm.get(), QSize(900, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.loading"); }));
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
    const QQuickItem* buttons = screen.find("pushToProductboard.buttons");
    const QQuickItem* closeButton = screen.find("pushToProductboard.close");
    ASSERT_TRUE(buttons && closeButton);
    EXPECT_NEAR(closeButton->mapToItem(buttons, QPointF(closeButton->width(), 0)).x(), buttons->width(), 0.5);
    productboard.release("/features");
    ASSERT_TRUE(screen.waitUntil(
        [&] { return screen.isShown("pushToProductboard.form") && screen.isShown("pushToProductboard.push"); }));

    const QQuickItem* row = screen.find("pushToProductboard.buttons");
    const QQuickItem* cancel = screen.find("pushToProductboard.close");
    const QQuickItem* push = screen.find("pushToProductboard.push");
    ASSERT_TRUE(row && cancel && push);
    // In the row's own terms: the dialog may still be growing into place.
    const auto left = [&](const QQuickItem* item) { return item->mapToItem(row, QPointF(0, 0)).x(); };
    const auto right = [&](const QQuickItem* item) { return left(item) + item->width(); };
    EXPECT_LE(right(cancel), left(push));
    EXPECT_NEAR(right(push), row->width(), 0.5);
    EXPECT_NEAR(left(push) - right(cancel), 8, 0.5);
    EXPECT_EQ(screen.text("pushToProductboard.push"), "Push 1 Milestone");

    // Busy, the button shows its indicator in place of its icon and keeps its label and place.
    productboard.hold("/features/sf-m1");
    const qreal pushLeft = left(push);
    screen.click("pushToProductboard.push");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.push.progress"); }));
    const QQuickItem* progress = screen.find("pushToProductboard.push.progress");
    EXPECT_EQ(progress->width(), 16);
    EXPECT_EQ(progress->height(), 16);
    EXPECT_EQ(screen.text("pushToProductboard.push"), "Push 1 Milestone");
    EXPECT_NEAR(left(push), pushLeft, 0.5);
    EXPECT_LT(right(progress), left(push) + push->width() / 2);
    productboard.release("/features/sf-m1");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.results"); }));
}

TEST_F(PushDialogTest, WithoutAConnectionOnlyCancelIsOffered)
{
    auto vm = open({dialogMilestone("m1", "One")});
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kDialog, vm.get(), QSize(900, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.errorView"); }));
    EXPECT_EQ(screen.text("pushToProductboard.loadError"),
              "Productboard not configured. Go to Settings to set up the integration.");
    // The error can be selected with the mouse and copied.
    EXPECT_EQ(screen.copyByMouse("pushToProductboard.loadError"), screen.text("pushToProductboard.loadError"));
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
    EXPECT_TRUE(screen.isShown("pushToProductboard.close"));
}

TEST_F(PushDialogTest, InDemoModeItSaysThatPushingNeedsAGitHubSignIn)
{
    connect();
    async::waitFor(app.container().notifier(authStateProvider)->signInAsDemo());
    auto vm = open({dialogMilestone("m1", "One")});
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kDialog, vm.get(), QSize(900, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.signInNotice"); }));
    EXPECT_EQ(screen.text("pushToProductboard.signInNotice.text"), QString::fromLatin1(GitHubSignInRequired::text));
    EXPECT_TRUE(screen.isShown("pushToProductboard.signIn"));
    EXPECT_FALSE(screen.isShown("pushToProductboard.loadError"));
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
    EXPECT_TRUE(productboard.requests().empty());
}

TEST_F(PushDialogTest, ALockedKeyringOffersTryAgain)
{
    connect();
    app.store->setCondition(MemorySecureStore::Condition::locked);
    auto vm = open({dialogMilestone("m1", "One")});
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kDialog, vm.get(), QSize(900, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.retry"); }));
    EXPECT_EQ(screen.text("pushToProductboard.loadError"), "Your keyring is locked. Unlock it, then try again.");
    serveLists();
    screen.click("pushToProductboard.retry");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.form"); }));
    EXPECT_FALSE(screen.isShown("pushToProductboard.retry"));
}

TEST_F(PushDialogTest, OpenedOverAWindowItGoesWhenClosed)
{
    ScreenHarness screen;
    // Any screen of the application will do as the window.
    PlaceholderViewModel host(QStringLiteral("Host"), QStringLiteral("/host"), false, nullptr);
    ASSERT_TRUE(screen.loadScreen(QUrl(QStringLiteral("qrc:/Kestrune/PlaceholderScreen.qml")), &host));
    QPointer<PushToProductboardViewModel> vm =
        showPushToProductboardDialog(screen.window(), app.container(), {dialogMilestone("m1", "One")});
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.errorView"); }));
    screen.click("pushToProductboard.close");
    ASSERT_TRUE(screen.waitUntil([&] { return vm.isNull(); }));
    EXPECT_EQ(screen.find("pushToProductboard"), nullptr);
}

}  // namespace
