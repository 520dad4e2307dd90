// The capacity settings screen loaded offscreen with its view model: switching tabs, adding a
// member through the dialog, refusing an empty login, a done status chip removed and one added
// through its dialog, and contributors added through the discovery dialog; each dialog's field has
// the focus when it opens, and Enter in it runs the dialog's main action once.
#include "capacity_fixture.h"

#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/capacity/presentation/config_tab_view_model.h"
#include "features/capacity/presentation/team_tab_view_model.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "support/screen/screen_harness.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QUrl screenSource("qrc:/Kestrune/features/capacity/presentation/CapacitySettingsScreen.qml");

// A dialog's button is gone once the dialog has finished closing (its closing fade included), so
// a click after it reaches the page again.
bool gone(ScreenHarness& ui, const QString& objectName)
{
    return ui.waitUntil([&] {
        const QQuickItem* item = ui.find(objectName);
        return !item || !item->isVisible();
    });
}

class CapacityScreenTest : public CapacityFixture {};

TEST_F(CapacityScreenTest, AddsAMemberThroughTheDialog)
{
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "0 team members"; }));
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.team.empty"); }));

    ui.click("capacity.team.add");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.memberDialog.save"); }));
    EXPECT_FALSE(ui.find("capacity.memberDialog.save")->isEnabled());
    EXPECT_FALSE(ui.isShown("capacity.memberDialog.active"));
    // The dialog gives the login field the focus once it has opened: typing starts after that, or
    // the name would be typed partly into the login field.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.find("capacity.memberDialog.login")->hasActiveFocus(); }));
    ui.type("capacity.memberDialog.login", "alee");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.find("capacity.memberDialog.save")->isEnabled(); }));
    ui.type("capacity.memberDialog.name", "Ann Lee");
    ui.click("capacity.memberDialog.save");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "1 team member"; }));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.member0.subtitle") == "@alee - 100% FTE"; }));
    EXPECT_EQ(ui.text("capacity.member0.title"), "Ann Lee");
    EXPECT_FALSE(ui.isShown("capacity.member0.inactive"));
}

TEST_F(CapacityScreenTest, DeleteAsksAndCancelKeepsTheMember)
{
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann Lee"), 0.5, false));
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.member0.delete"); }));
    EXPECT_TRUE(ui.isShown("capacity.member0.inactive"));
    ui.click("capacity.member0.delete");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.deleteDialog.cancel"); }));
    EXPECT_EQ(ui.text("capacity.deleteDialog.text"), "Remove Ann Lee from the team?");
    ui.click("capacity.deleteDialog.cancel");
    ASSERT_TRUE(gone(ui, "capacity.deleteDialog.cancel"));
    EXPECT_EQ(stored().size(), 1);
    ui.click("capacity.member0.delete");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.deleteDialog.delete"); }));
    ui.click("capacity.deleteDialog.delete");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "0 team members"; }));
    EXPECT_TRUE(stored().isEmpty());
}

// The edit dialog opens filled in: each field keeps its label over its text, the "@" stands on
// the login's line, and the slider is labelled with its percentage while it is in use.
TEST_F(CapacityScreenTest, TheEditDialogLabelsItsFieldsAndItsSlider)
{
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann Lee"), 0.5, true));
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.member0.edit"); }));
    ui.click("capacity.member0.edit");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.find("capacity.memberDialog.login")->hasActiveFocus(); }));
    EXPECT_EQ(ui.text("capacity.memberDialog.login"), "alee");
    EXPECT_EQ(ui.text("capacity.memberDialog.name"), "Ann Lee");
    EXPECT_TRUE(ui.isShown("capacity.memberDialog.loginField.label"));
    EXPECT_EQ(ui.text("capacity.memberDialog.loginField.label"), "GitHub Username");
    EXPECT_TRUE(ui.isShown("capacity.memberDialog.nameField.label"));
    EXPECT_EQ(ui.text("capacity.memberDialog.nameField.label"), "Display Name (optional)");
    const QQuickItem* at = ui.find("capacity.memberDialog.loginField.prefix");
    const QQuickItem* login = ui.find("capacity.memberDialog.login");
    ASSERT_TRUE(at && login);
    EXPECT_TRUE(ui.isShown("capacity.memberDialog.loginField.prefix"));
    EXPECT_EQ(at->mapToScene(QPointF(0, 0)).y(), login->mapToScene(QPointF(0, 0)).y());
    EXPECT_LE(at->mapToScene(QPointF(at->width(), 0)).x(), login->mapToScene(QPointF(0, 0)).x());

    // The value label is a tool tip of the slider's own.
    QQuickItem* slider = ui.find("capacity.memberDialog.fte");
    ASSERT_TRUE(slider);
    const QObject* label = slider->findChild<QObject*>("capacity.memberDialog.fteLabel");
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->property("visible").toBool());
    ASSERT_TRUE(ui.tabTo("capacity.memberDialog.fte"));
    ASSERT_TRUE(ui.waitUntil([&] { return label->property("visible").toBool(); }));
    EXPECT_EQ(label->property("text").toString(), "50%");
    ui.press(Qt::Key_Right);
    ASSERT_TRUE(ui.waitUntil([&] { return label->property("text").toString() == "60%"; }));
    EXPECT_EQ(ui.text("capacity.memberDialog.fteText"), "60%");
}

TEST_F(CapacityScreenTest, TabsSwitchAndTheConfigChipIsRemoved)
{
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ui.click("capacity.segment1");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.section3.empty"); }));
    EXPECT_EQ(ui.text("capacity.section0.empty"), "No repositories mapped");
    ui.click("capacity.section1.add");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.addRepoDialog.add"); }));
    ui.type("capacity.addRepoDialog.input", "acme");
    ui.click("capacity.addRepoDialog.add");
    EXPECT_TRUE(ui.isShown("capacity.addRepoDialog.add"));  // refused: stays open
    ui.type("capacity.addRepoDialog.input", "/web");        // now "acme/web"
    ui.click("capacity.addRepoDialog.add");
    ASSERT_TRUE(gone(ui, "capacity.addRepoDialog.add"));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.section1.chip0.label") == "acme/web"; }));

    ui.click("capacity.segment2");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.status1.remove"); }));
    EXPECT_EQ(ui.text("capacity.config.focusFactorText"), "80%");
    // The two drop-downs are 120 wide and still show their whole choice.
    for (const char* name : {"capacity.config.sprintLength", "capacity.config.velocityWindow"}) {
        const QQuickItem* box = ui.find(name);
        ASSERT_TRUE(box) << name;
        EXPECT_EQ(box->width(), 120) << name;
        const auto* text = box->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(text) << name;
        EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
    }
    ui.click("capacity.config.status1.remove");
    ASSERT_TRUE(
        ui.waitUntil([&] { return !ui.find("capacity.config.status1") || !ui.isShown("capacity.config.status1"); }));
    EXPECT_EQ(async::waitFor(service->getPlanningConfig("w1")).doneStatuses(), "Done");
}

TEST_F(CapacityScreenTest, TheDoneStatusDialogAddsATrimmedStatus)
{
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ui.click("capacity.segment2");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.addStatus"); }));
    const QString before = async::waitFor(service->getPlanningConfig("w1")).doneStatuses();

    // Cancel adds nothing.
    ui.click("capacity.config.addStatus");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.statusDialog.cancel"); }));
    ui.type("capacity.config.statusDialog.input", "Dropped");
    ui.click("capacity.config.statusDialog.cancel");
    ASSERT_TRUE(gone(ui, "capacity.config.statusDialog.cancel"));

    ui.click("capacity.config.addStatus");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.statusDialog.add"); }));
    EXPECT_EQ(ui.text("capacity.config.statusDialog.input"), "");  // a fresh field each time
    ui.type("capacity.config.statusDialog.input", "  Shipped ");
    // A second click that lands on the dialog while it fades out adds nothing. On a loaded machine
    // the fade can end before a second click of the harness arrives, so the second one goes to the
    // button itself, whatever the animation's progress. The button is taken while it is shown: once
    // the dialog has closed it is no longer in the window, where find() looks.
    const QPointer<QQuickItem> add = ui.find("capacity.config.statusDialog.add");
    ASSERT_TRUE(add);
    ui.click("capacity.config.statusDialog.add");
    ASSERT_TRUE(add);
    ASSERT_TRUE(QMetaObject::invokeMethod(add, "clicked"));
    ASSERT_TRUE(gone(ui, "capacity.config.statusDialog.add"));
    auto* config = qobject_cast<ConfigTabViewModel*>(screen.tab());
    ASSERT_TRUE(config);
    ASSERT_TRUE(ui.waitUntil([&] { return !config->saving(); }));
    EXPECT_EQ(async::waitFor(service->getPlanningConfig("w1")).doneStatuses(), before + ",Shipped");
    const int shipped = int(before.split(',').size());
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown(QStringLiteral("capacity.config.status%1").arg(shipped)); }));
    EXPECT_FALSE(ui.find(QStringLiteral("capacity.config.status%1").arg(shipped + 1)));
}

TEST_F(CapacityScreenTest, DialogsFocusTheirFieldAndEnterSubmitsOnce)
{
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "0 team members"; }));

    // The member dialog: Enter does nothing while "Save" is disabled, then saves one member.
    ui.click("capacity.team.add");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.memberDialog.login"; }));
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.isShown("capacity.memberDialog.save"));
    ui.typeHere("alee");
    ui.press(Qt::Key_Return);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(gone(ui, "capacity.memberDialog.save"));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "1 team member"; }));
    QTest::qWait(50);
    EXPECT_EQ(stored("w1").size(), 1);

    // "Add Repository".
    ui.click("capacity.segment1");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.section1.add"); }));
    ui.click("capacity.section1.add");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.addRepoDialog.input"; }));
    ui.typeHere("acme/web");
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(gone(ui, "capacity.addRepoDialog.add"));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.section1.chip0.label") == "acme/web"; }));

    // "Add Done Status": a second Enter adds no second status.
    ui.click("capacity.segment2");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.addStatus"); }));
    const QString before = async::waitFor(service->getPlanningConfig("w1")).doneStatuses();
    ui.click("capacity.config.addStatus");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.config.statusDialog.input"; }));
    ui.typeHere("Shipped");
    ui.press(Qt::Key_Return);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(gone(ui, "capacity.config.statusDialog.add"));
    ASSERT_TRUE(ui.waitUntil(
        [&] { return async::waitFor(service->getPlanningConfig("w1")).doneStatuses() == before + ",Shipped"; }));
    QTest::qWait(50);
    EXPECT_EQ(async::waitFor(service->getPlanningConfig("w1")).doneStatuses(), before + ",Shipped");
}

// From the keyboard, the focus stays in the list when the focused row goes: on the row that moves
// into its place, and once the list is empty on the tab's first control; each time with its ring.
TEST_F(CapacityScreenTest, DeletingTheFocusedMemberFocusesTheNextOne)
{
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann Lee"), 0.5, true));
    async::waitFor(service->upsertTeamMember("w1", "bo", QString("Bo"), 1.0, true));
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.member1.delete"); }));
    const auto deleteFocused = [&](const QString& countAfter) {
        ui.press(Qt::Key_Return);
        ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.deleteDialog.delete"); }));
        ASSERT_TRUE(ui.tabTo("capacity.deleteDialog.delete"));
        ui.press(Qt::Key_Return);
        ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == countAfter; }));
    };

    ASSERT_TRUE(ui.tabTo("capacity.member0.delete"));
    deleteFocused("1 team member");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.member0.delete"; })) << ui.focused().toStdString();
    EXPECT_EQ(ui.text("capacity.member0.title"), "Bo");
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.member0.delete.focusRing"); }));

    deleteFocused("0 team members");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.team.discover"; })) << ui.focused().toStdString();
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.team.discover.focusRing"); }));
}

// A chip removed from the keyboard hands the focus to the chip that takes its place, and the last
// one to the chip after the list: on the configuration tab and the workstreams tab.
TEST_F(CapacityScreenTest, RemovingTheFocusedChipFocusesItsNeighbour)
{
    async::waitFor(service->setRepoWorkstream("w1", "acme", "web", WorkstreamType::frontend));
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));

    ui.click("capacity.segment2");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.status1.remove"); }));
    ASSERT_TRUE(ui.tabTo("capacity.config.status0.remove"));
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.config.status0.label") == "Closed"; }));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.config.status0.remove"; }))
        << ui.focused().toStdString();
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.status0.remove.focusRing"); }));
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.config.addStatus"; }))
        << ui.focused().toStdString();
    EXPECT_FALSE(ui.find("capacity.config.status0"));
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.config.addStatus.focusRing"); }));

    ui.click("capacity.segment1");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.section0.chip0.remove"); }));
    ASSERT_TRUE(ui.tabTo("capacity.section0.chip0.remove"));
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.section0.empty"); }));
    // The list is empty: the section's first control.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "capacity.section0.add"; })) << ui.focused().toStdString();
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("capacity.section0.add.focusRing"); }));
}

TEST_F(CapacityScreenTest, TheDiscoveryDialogAddsTheChosenContributors)
{
#if defined(__SANITIZE_ADDRESS__)
    // Qt Quick 6.4's pixmap cache loses the Material check box's indicator image (a QImage, its
    // QPixmap and texture, all allocated inside QQuickPixmap::load) when the window goes; with
    // Qt's truncated stacks no narrow suppression matches it.
    GTEST_SKIP() << "Qt Quick leaks the check box indicator's pixmap under LeakSanitizer";
#endif
    DemoDataGenerator generator(*database);
    async::waitFor(generator.generateAll());
    // The demo's avatars are web addresses: a test fetches nothing.
    async::waitFor(database->selectRaw("UPDATE issue_activities SET actor_avatar_url = NULL"));
    const QString ws = demo_seeds::kWorkspaceId;
    for (const TeamMemberEntity& m : stored(ws))
        async::waitFor(service->deleteTeamMember(m.id()));

    CapacitySettingsViewModel screen(container, ws, nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &screen));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "0 team members"; }));
    ui.click("capacity.team.discover");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("discovery.add") && ui.isShown("discovery.check1"); }));
    EXPECT_TRUE(ui.text("discovery.found").startsWith("Found "));

    ui.click("discovery.selectNone");
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.find("discovery.add")->isEnabled(); }));
    EXPECT_EQ(ui.text("discovery.add"), "Add 0 Members");
    ui.click("discovery.check1");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("discovery.add") == "Add 1 Member"; }));
    ui.click("discovery.add");
    ASSERT_TRUE(gone(ui, "discovery.add"));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("capacity.team.count") == "1 team member"; }));
    EXPECT_EQ(stored(ws).size(), 1);
    EXPECT_EQ(messages->text(), "Added 1 team member");
}

}  // namespace
