// The push dialog's QML over its view model (offscreen): the form appears once a parent is chosen,
// the push button runs the pushes and the results replace the form; opened over a window, it goes
// when closed.
#include "dialogs_productboard/push_dialog_fixture.h"

#include "features/productboard/presentation/show_push_to_productboard_dialog.h"
#include "support/screen/screen_harness.h"

#include <QPointer>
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
    const auto cancelX = [&] { return screen.find("pushToProductboard.close")->mapToScene(QPointF(0, 0)).x(); };
    const qreal cancelBefore = cancelX();

    vm->selectParentFeature(0);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.push"); }));
    // Cancel stays where it was, left of the button that has just appeared.
    EXPECT_EQ(cancelX(), cancelBefore);
    EXPECT_LT(cancelX(), screen.find("pushToProductboard.push")->mapToScene(QPointF(0, 0)).x());
    EXPECT_TRUE(screen.isShown("pushToProductboard.milestones"));
    EXPECT_EQ(screen.text("pushToProductboard.action.0"), "Create new");
    EXPECT_EQ(screen.text("pushToProductboard.push"), "Push 2 Milestones");
    screen.click("pushToProductboard.tick.1");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.text("pushToProductboard.push") == "Push 1 Milestone"; }));

    productboard.enqueue("/features", created("sf1"));
    screen.click("pushToProductboard.push");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.results"); }));
    EXPECT_EQ(screen.text("pushToProductboard.summary"), "Successfully pushed 1 milestone");
    EXPECT_EQ(screen.text("pushToProductboard.result.0"), "Created");
    EXPECT_EQ(screen.text("pushToProductboard.close"), "Close");
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
}

TEST_F(PushDialogTest, WithoutAConnectionOnlyCancelIsOffered)
{
    auto vm = open({dialogMilestone("m1", "One")});
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kDialog, vm.get(), QSize(900, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.errorView"); }));
    EXPECT_EQ(screen.text("pushToProductboard.loadError"),
              "Productboard not configured. Go to Settings to set up the integration.");
    EXPECT_FALSE(screen.isShown("pushToProductboard.push"));
    EXPECT_TRUE(screen.isShown("pushToProductboard.close"));
}

TEST_F(PushDialogTest, OpenedOverAWindowItGoesWhenClosed)
{
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(QUrl(QStringLiteral("qrc:/Kestrune/features/settings/presentation/ProductboardConnectionCard.qml")), nullptr));
    QPointer<PushToProductboardViewModel> vm =
        showPushToProductboardDialog(screen.window(), app.container(), {dialogMilestone("m1", "One")});
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("pushToProductboard.errorView"); }));
    screen.click("pushToProductboard.close");
    ASSERT_TRUE(screen.waitUntil([&] { return vm.isNull(); }));
    EXPECT_EQ(screen.find("pushToProductboard"), nullptr);
}

}  // namespace
