// The component host in a bound file (fixtures/ComponentHostFixture.qml): it makes the items a
// Loader refuses there, sized as a Loader sizes them, and makes, switches and drops them as its
// component and `active` change. Any QML warning (a refused component among them) fails the test.
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>

namespace kestrune::test {
namespace {

class ComponentHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.loadScreen(QUrl::fromLocalFile(QStringLiteral(
                                      KESTRUNE_SOURCE_DIR "/tests/shared/widgets/fixtures/ComponentHostFixture.qml")),
                                  nullptr, QSize(600, 600)));
        root = ui.window()->contentItem()->childItems().first();
    }
    QQuickItem* host(const char* name) const { return ui.find(QString::fromLatin1(name)); }
    static QQuickItem* itemOf(const QQuickItem* host) { return host->property("item").value<QQuickItem*>(); }
    static QSizeF size(const QQuickItem* item) { return item->size(); }
    static QSizeF implicitSize(const QQuickItem* item) { return {item->implicitWidth(), item->implicitHeight()}; }

    ScreenHarness ui;
    QQuickItem* root = nullptr;
};

TEST_F(ComponentHostTest, SizesItsItemAsALoaderDoes)
{
    struct Case {
        const char* host;
        QSizeF size;  // the host's and its item's
        QSizeF implicit;
    };
    // Given a size (a value, anchors, a layout), the item takes it and the host's implicit size is
    // the item's; otherwise the host takes the item's size, also one the item sets itself.
    const Case cases[] = {
        {"fixture.given", {200, 100}, {50, 20}},    {"fixture.follows", {50, 20}, {50, 20}},
        {"fixture.givenWidth", {300, 33}, {0, 33}}, {"fixture.anchored", {280, 80}, {50, 20}},
        {"fixture.filling", {300, 20}, {50, 20}},   {"fixture.laidOut", {50, 20}, {50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        QQuickItem* h = host(c.host);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(itemOf(h), nullptr);
        EXPECT_EQ(size(h), c.size);
        EXPECT_EQ(size(itemOf(h)), c.size);
        EXPECT_EQ(implicitSize(h), c.implicit);
    }

    // A change of the item's implicit size reaches the host; a given size stays.
    root->setProperty("chipWidth", 70);
    EXPECT_EQ(size(host("fixture.follows")), QSizeF(70, 20));
    EXPECT_EQ(size(host("fixture.given")), QSizeF(200, 100));
    EXPECT_EQ(implicitSize(host("fixture.given")), QSizeF(70, 20));
    ASSERT_TRUE(ui.waitUntil([&] { return host("fixture.laidOut")->width() == 70; }));
    EXPECT_EQ(size(host("fixture.filling")), QSizeF(300, 20));
    EXPECT_EQ(size(itemOf(host("fixture.filling"))), QSizeF(300, 20));
}

TEST_F(ComponentHostTest, SwitchesDropsAndRemakesItsItem)
{
    QQuickItem* h = host("fixture.switched");
    QPointer<QQuickItem> first = itemOf(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "fixture.first");

    // Another component: a new item, the old one gone; the new one makes an item of its own, whose
    // bindings read the file's ids.
    root->setProperty("second", true);
    QPointer<QQuickItem> second = itemOf(h);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->objectName(), "fixture.second");
    EXPECT_TRUE(ui.waitUntil([&] { return first.isNull(); }));
    QQuickItem* inner = ui.find("fixture.inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->height(), 40);
    EXPECT_EQ(size(h), QSizeF(50, 40));
    root->setProperty("label", "changed");
    auto* text = inner->findChild<QQuickItem*>("fixture.chipText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "changed");

    // Inactive: no item, and no room taken.
    root->setProperty("shown", false);
    EXPECT_EQ(itemOf(h), nullptr);
    EXPECT_EQ(size(h), QSizeF(0, 0));
    EXPECT_TRUE(ui.waitUntil([&] { return second.isNull(); }));

    root->setProperty("shown", true);
    ASSERT_NE(itemOf(h), nullptr);
    EXPECT_EQ(itemOf(h)->objectName(), "fixture.second");
    EXPECT_EQ(size(h), QSizeF(50, 40));
}

TEST_F(ComponentHostTest, AnItemMayTurnItsOwnHostOff)
{
    QQuickItem* h = host("fixture.selfOff");
    QPointer<QQuickItem> made = itemOf(h);
    ASSERT_NE(made, nullptr);
    QMetaObject::invokeMethod(made, "leave");
    EXPECT_EQ(itemOf(h), nullptr);
    EXPECT_FALSE(made->isVisible());
    EXPECT_TRUE(ui.waitUntil([&] { return made.isNull(); }));

    // Turned off by its item's completion: nothing is kept.
    QQuickItem* offAtOnce = host("fixture.offAtOnce");
    EXPECT_FALSE(offAtOnce->property("active").toBool());
    EXPECT_EQ(itemOf(offAtOnce), nullptr);
    EXPECT_EQ(size(offAtOnce), QSizeF(0, 0));
    EXPECT_TRUE(offAtOnce->childItems().isEmpty());
}

}  // namespace
}  // namespace kestrune::test
