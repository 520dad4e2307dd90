// The milestone dialogs' QML over their view models, offscreen: the main path through the form,
// the date picker and the issue selector, the failure box, and the busy state; a click in the
// description's empty part; a sign-out while editing; from the keyboard: the first field focused,
// Enter creating or saving once, and the date picker's keys; the date picker in short windows and
// at twice the scale, its last day picked with the mouse.

#include "core/auth/auth_provider.h"
#include "dialog_fixture.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"
#include "support/child_process.h"
#include "support/screen/screen_harness.h"

#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

namespace kestrune::test {
namespace {

const QUrl
    kCreateSource(QStringLiteral("qrc:/Kestrune/features/planning/presentation/dialogs/CreateMilestoneDialog.qml"));
const QUrl kEditSource(QStringLiteral("qrc:/Kestrune/features/planning/presentation/dialogs/EditMilestoneDialog.qml"));
const QString kCreateRequest = QStringLiteral("POST /repos/acme/plan/issues");

class MilestoneDialogsQmlTest : public DialogTest {
protected:
    MilestoneDialogsQmlTest()
    {
        github.answer("GET /repos/acme/api/issues", Json::array({Json{{"number", 12}, {"title", "Login"}},
                                                                 Json{{"number", 112}, {"title", "Search"}}}));
    }

    std::unique_ptr<CreateMilestoneViewModel> makeCreate()
    {
        return std::make_unique<CreateMilestoneViewModel>(container(), [this] { ++syncs; });
    }

    // The milestone "Launch" (issue 7 of the planning repository), stored and read back.
    MilestoneEntity storedLaunch()
    {
        async::waitFor(container()
                           .read(planningDataRepositoryProvider)
                           ->upsertMilestone(QStringLiteral("m1"), "p1", 7, "Launch", QStringLiteral("Ship"),
                                             std::nullopt, localTime(2026, 4, 1), std::nullopt, QStringLiteral("bob"),
                                             MilestoneState::active, {}));
        const QList<MilestoneEntity> stored =
            async::waitFor(container().read(planningDataRepositoryProvider)->getMilestonesByPlanningRepo("p1"));
        if (stored.size() != 1)
            throw std::runtime_error("the milestone was not stored");
        return stored.first();
    }

    // A popup is gone once its exit transition has ended: until then its modal shade takes clicks.
    static bool popupGone(ScreenHarness& ui, const QString& objectName)
    {
        return ui.waitUntil([&] {
            const QQuickItem* item = ui.find(objectName);
            return !item || !item->isVisible();
        });
    }
};

TEST_F(MilestoneDialogsQmlTest, CreateThroughTheForm)
{
    auto vm = makeCreate();
    QSignalSpy finished(vm.get(), &CreateMilestoneViewModel::finished);
    ScreenHarness ui;  // after the view model: the QML goes first
    ASSERT_TRUE(ui.loadScreen(kCreateSource, vm.get()));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.title"); }));
    EXPECT_FALSE(ui.isShown("createMilestone.notConfigured"));
    EXPECT_EQ(ui.text("createMilestone.commitDate").endsWith("Set later"), true);
    EXPECT_EQ(ui.text("createMilestone.targetDate").endsWith("Optional"), true);

    ui.click("createMilestone.create");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.title.check"); }));
    EXPECT_EQ(ui.text("createMilestone.title.check"), "Title is required");
    EXPECT_TRUE(github.requests().isEmpty());

    ui.type("createMilestone.title", "v1.0");
    EXPECT_EQ(vm->title(), "v1.0");

    // The commit date through our date picker: it opens at today plus 14 days.
    ui.click("createMilestone.commitDate");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("datePicker.ok"); }));
    EXPECT_EQ(ui.text("datePicker.help"), "Select Commit Date");
    EXPECT_EQ(ui.text("datePicker.month"), "March 2026");
    EXPECT_EQ(ui.text("datePicker.chosen"), "Tue, Mar 24");
    ui.click("datePicker.next");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("datePicker.month") == "April 2026"; }));
    ui.click("datePicker.day30");
    ui.click("datePicker.ok");
    ASSERT_TRUE(ui.waitUntil([&] { return vm->commitDate() == QDate(2026, 4, 30); }));
    ASSERT_TRUE(popupGone(ui, "datePicker.ok"));
    EXPECT_TRUE(ui.text("createMilestone.commitDate").endsWith("Apr 30, 2026"));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.clearCommit"); }));

    // One Must issue through the selector.
    ui.click("createMilestone.issues.must.add");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("issueSelector.cancel"); }));
    EXPECT_EQ(ui.text("issueSelector.title"), "Add Must Have Issue");
    EXPECT_TRUE(ui.isShown("issueSelector.hint"));
    const auto selectors = vm->picker().findChildren<IssueSelectorViewModel*>();
    ASSERT_EQ(selectors.size(), 1);
    selectors.first()->chooseRepository("acme/api");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("issueSelector.issue#112"); }));
    ui.click("issueSelector.issue#112");
    ASSERT_TRUE(ui.waitUntil([&] { return vm->mustIssues().size() == 1; }));
    ASSERT_TRUE(popupGone(ui, "issueSelector.cancel"));
    EXPECT_EQ(ui.text("createMilestone.issues.must.count"), "1 issue");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.issues.must.issue0.points"); }));
    EXPECT_EQ(ui.text("createMilestone.issues.must.issue0.reference"), "acme/api#112");
    ui.type("createMilestone.issues.must.issue0.points", "3");
    EXPECT_EQ(vm->mustIssues().at(0).points(), 3);

    github.answer(kCreateRequest, Json{{"number", 9}}, 201);
    github.hold(kCreateRequest);
    ui.click("createMilestone.create");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.spinner"); }));
    EXPECT_FALSE(ui.find("createMilestone.create")->isEnabled());
    EXPECT_FALSE(ui.isShown("createMilestone.issues.must.add"));
    ASSERT_TRUE(ui.waitUntil([&] { return github.count(kCreateRequest) == 1; }));
    github.release();
    ASSERT_TRUE(ui.waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(github.bodyOf(kCreateRequest).value()["body"], "Commit: 2026-04-30\n\n## Must\n- acme/api#112 (3pts)\n\n"
                                                             "## Stretch\n<!-- Add stretch goal issues here in format: "
                                                             "owner/repo#123 -->\n");
}

TEST_F(MilestoneDialogsQmlTest, CreateFailureAndNotConfigured)
{
    auto vm = makeCreate();
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kCreateSource, vm.get()));
    vm->setTitle("v1");
    github.answer(kCreateRequest, Json{{"message", "Bad"}}, 422);
    ui.click("createMilestone.create");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.error"); }));
    EXPECT_THAT(ui.text("createMilestone.error").toStdString(), ::testing::HasSubstr("422"));
    // The error can be selected with the mouse and copied.
    EXPECT_EQ(ui.copyByMouse("createMilestone.error"), ui.text("createMilestone.error"));
    EXPECT_TRUE(ui.find("createMilestone.create")->isEnabled());

    repoInfo.reset();
    auto missing = std::make_unique<CreateMilestoneViewModel>(container(), [this] { ++syncs; });
    container().invalidate(planningRepoInfoProvider);
    ASSERT_TRUE(ui.waitUntil([&] { return !missing->repositoryConfigured(); }));
    ScreenHarness other;
    ASSERT_TRUE(other.loadScreen(kCreateSource, missing.get()));
    ASSERT_TRUE(other.waitUntil([&] { return other.isShown("createMilestone.notConfigured"); }));
    EXPECT_FALSE(other.isShown("createMilestone.title"));
}

TEST_F(MilestoneDialogsQmlTest, EditShowsTheMilestoneAndCloses)
{
    EditMilestoneViewModel vm(container(), storedLaunch(), [this] { ++syncs; });
    QSignalSpy finished(&vm, &EditMilestoneViewModel::finished);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kEditSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("editMilestone.title"); }));
    EXPECT_EQ(ui.text("editMilestone.title"), "Launch");
    EXPECT_EQ(ui.text("editMilestone.description"), "Ship");
    EXPECT_EQ(ui.text("editMilestone.owner"), "bob");
    EXPECT_EQ(ui.text("editMilestone.startDate.text"), "Set later");
    EXPECT_EQ(ui.text("editMilestone.commitDate.text"), "Apr 1, 2026");
    EXPECT_TRUE(ui.isShown("editMilestone.commitDate.clear"));
    EXPECT_EQ(ui.text("editMilestone.issues.must.count"), "0 issues");
    // Emptied, the description's box shows its whole hint over more than one line.
    vm.setDescription(QString());
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("editMilestone.description.hint"); }));
    const QQuickItem* hint = ui.find("editMilestone.description.hint");
    EXPECT_GT(hint->property("lineCount").toInt(), 1);
    EXPECT_FALSE(hint->property("truncated").toBool());

    ui.click("editMilestone.startDate");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("datePicker.ok"); }));
    EXPECT_EQ(ui.text("datePicker.help"), "Select Start Date");
    ui.click("datePicker.cancel");
    ASSERT_TRUE(popupGone(ui, "datePicker.ok"));
    EXPECT_EQ(vm.startDate(), std::nullopt);

    github.answer("GET /repos/acme/plan/issues/7", Json{{"number", 7}, {"body", ""}});
    github.answer("PATCH /repos/acme/plan/issues/7", Json{{"number", 7}});
    github.hold("PATCH /repos/acme/plan/issues/7");
    ui.click("editMilestone.save");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("editMilestone.save.progress"); }));
    EXPECT_FALSE(ui.find("editMilestone.cancel")->isEnabled());
    github.release();
    ASSERT_TRUE(ui.waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(syncs, 1);
}

TEST_F(MilestoneDialogsQmlTest, TheTitleHasTheFocusAndEnterCreatesOnce)
{
    auto vm = makeCreate();
    QSignalSpy finished(vm.get(), &CreateMilestoneViewModel::finished);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kCreateSource, vm.get()));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "createMilestone.title"; }));
    // Typed straight away, without a click.
    ui.typeHere("v2");
    EXPECT_EQ(vm->title(), "v2");
    github.answer(kCreateRequest, Json{{"number", 9}}, 201);
    github.hold(kCreateRequest);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.spinner"); }));
    ui.press(Qt::Key_Return);
    ui.press(Qt::Key_Enter);
    ASSERT_TRUE(ui.waitUntil([&] { return github.count(kCreateRequest) == 1; }));
    github.release();
    ASSERT_TRUE(ui.waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(github.count(kCreateRequest), 1);
}

TEST_F(MilestoneDialogsQmlTest, EditFocusesTheTitleAndEnterSavesOnce)
{
    EditMilestoneViewModel vm(container(), storedLaunch(), [this] { ++syncs; });
    QSignalSpy finished(&vm, &EditMilestoneViewModel::finished);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kEditSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "editMilestone.title"; }));
    const QString patch = QStringLiteral("PATCH /repos/acme/plan/issues/7");
    github.answer("GET /repos/acme/plan/issues/7", Json{{"number", 7}, {"body", ""}});
    github.answer(patch, Json{{"number", 7}});
    github.hold(patch);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("editMilestone.save.progress"); }));
    ui.press(Qt::Key_Return);
    github.release();
    ASSERT_TRUE(ui.waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(github.count(patch), 1);
}

TEST_F(MilestoneDialogsQmlTest, AClickInTheEmptyPartOfTheDescriptionTypesThere)
{
    EditMilestoneViewModel vm(container(), storedLaunch(), [this] { ++syncs; });
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kEditSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "editMilestone.title"; }));
    // Well below its one line of text, and then in the frame's padding beside it.
    const QQuickItem* frame = ui.find("editMilestone.description.frame");
    for (const QPointF at : {QPointF(frame->width() / 2, frame->height() - 12), QPointF(4, 20)}) {
        ui.find("editMilestone.title")->forceActiveFocus();
        QTest::mouseClick(ui.window(), Qt::LeftButton, {}, frame->mapToScene(at).toPoint());
        ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "editMilestone.description"; }));
    }
    ui.press(Qt::Key_End);
    ui.typeHere(" it");
    EXPECT_EQ(vm.description(), "Ship it");
    EXPECT_EQ(vm.title(), "Launch");
}

// GitHub rejects the token while the dialog is open: the application's own client signs out, the
// dialog says why, sends nothing more, and keeps what was typed readable until it is closed.
TEST_F(MilestoneDialogsQmlTest, ASignOutWhileEditingIsSaidAndNothingMoreIsSent)
{
    FakeHttpServer server;
    githubServer = &server;
    server.setHandler([](const RecordedRequest&) {
        return FakeResponse::json(401, Json{{"message", "Bad credentials"}});
    });
    async::waitFor(container().notifier(authStateProvider)->signInWithToken(QStringLiteral("ghp_dialogtoken")));
    async::waitFor(container().notifier(authStateProvider)->updateUserInfo(QStringLiteral("octocat")));
    EditMilestoneViewModel vm(container(), storedLaunch(), [this] { ++syncs; });
    QSignalSpy finished(&vm, &EditMilestoneViewModel::finished);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kEditSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "editMilestone.title"; }));
    ui.click("editMilestone.description");
    ui.press(Qt::Key_End);
    ui.typeHere(" the tanks");

    ui.click("editMilestone.save");
    ASSERT_TRUE(ui.waitUntil([&] { return !container().read(authStateProvider).valueOrPrevious()->token(); }));
    ASSERT_TRUE(ui.waitUntil([&] { return vm.signedOut() && !vm.saving(); }));
    EXPECT_EQ(ui.text("editMilestone.error"), "GitHub rejected your token, so you were signed out. Sign in again.");
    EXPECT_FALSE(ui.find("editMilestone.save")->isEnabled());
    const size_t sent = server.requests().size();
    EXPECT_GE(sent, 1u);
    vm.save();
    async::waitFor(vm.updateMilestone());
    ui.find("editMilestone.title")->forceActiveFocus();
    ui.press(Qt::Key_Return);
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(syncs, 0);

    // Still open, the typed text can be selected and copied.
    EXPECT_TRUE(ui.isShown("editMilestone.description"));
    EXPECT_EQ(ui.copyByMouse("editMilestone.description"), "Ship the tanks");
    EXPECT_EQ(ui.copyByMouse("editMilestone.error"), ui.text("editMilestone.error"));
    EXPECT_TRUE(finished.isEmpty());
    ui.click("editMilestone.cancel");
    ASSERT_TRUE(ui.waitUntil([&] { return finished.size() == 1; }));
}

TEST_F(MilestoneDialogsQmlTest, TheDatePickerFromTheKeyboard)
{
    auto vm = makeCreate();
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kCreateSource, vm.get()));
    // Open, as a user finds it: its title field has the focus.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "createMilestone.title"; }));
    ui.click("createMilestone.commitDate");
    // Shown as well: the dialog's grid has the focus before its opening transition draws it.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "datePicker.grid" && ui.isShown("datePicker.grid"); }));
    EXPECT_EQ(ui.text("datePicker.chosen"), "Tue, Mar 24");
    EXPECT_FALSE(ui.isShown("datePicker.day24.focusRing"));  // opened by a click

    // Across the month's end and back: End to Saturday, Down into April, Page Down into May.
    ui.press(Qt::Key_End);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Sat, Mar 28");
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("datePicker.day28.focusRing"); }));
    ui.press(Qt::Key_Down);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Sat, Apr 4");
    EXPECT_EQ(ui.text("datePicker.month"), "April 2026");
    ui.press(Qt::Key_PageDown);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Mon, May 4");
    EXPECT_EQ(ui.text("datePicker.month"), "May 2026");
    ui.press(Qt::Key_Home);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Sun, May 3");
    ui.press(Qt::Key_Right);
    ui.press(Qt::Key_Up);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Mon, Apr 27");

    // Today (Mar 10) is the first day of the range: moves before it stop on it.
    ui.press(Qt::Key_PageUp);
    ui.press(Qt::Key_PageUp);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Tue, Mar 10");
    ui.press(Qt::Key_Left);
    ui.press(Qt::Key_Home);
    EXPECT_EQ(ui.text("datePicker.chosen"), "Tue, Mar 10");
    EXPECT_EQ(ui.text("datePicker.month"), "March 2026");
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitUntil([&] { return vm->commitDate() == QDate(2026, 3, 10); }));
    ASSERT_TRUE(popupGone(ui, "datePicker.ok"));

    // Escape cancels: the target date stays unset.
    ui.click("createMilestone.targetDate");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "datePicker.grid"; }));
    ui.press(Qt::Key_Right);
    ui.press(Qt::Key_Escape);
    ASSERT_TRUE(popupGone(ui, "datePicker.ok"));
    EXPECT_FALSE(vm->targetDate().has_value());
    EXPECT_TRUE(ui.text("createMilestone.targetDate").endsWith("Optional"));
}

// The item's rectangle in the window.
QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// In a window of `size`, the commit date's picker shows March 2026 whole (at the window's minimum
// size it lays itself out smaller) or scrolls to its last day under the wheel; that day is picked
// with the mouse and OK keeps it. Nothing of the picker lies outside the window, and its buttons
// stay below the calendar.
void pickTheLastDayWithTheMouse(const std::function<std::unique_ptr<CreateMilestoneViewModel>()>& make, QSize size)
{
    const bool whole = size.height() >= 400;
    SCOPED_TRACE(QStringLiteral("%1 x %2 at scale %3")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                     .toStdString());
    auto vm = make();
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(kCreateSource, vm.get(), size));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("createMilestone.commitDate"); }));
    ui.click("createMilestone.commitDate");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "datePicker.grid" && ui.isShown("datePicker.day31"); }));
    QObject* dialog = ui.window()->findChild<QObject*>("datePicker");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ui.waitUntil([&] { return dialog->property("opened").toBool(); }));

    const QRectF window(QPointF(0, 0), QSizeF(ui.window()->size()));
    const QQuickItem* calendar = ui.find("datePicker.calendar");
    const QQuickItem* day = ui.find("datePicker.day31");
    ASSERT_TRUE(calendar && day);
    for (const char* name :
         {"datePicker.help", "datePicker.chosen", "datePicker.month", "datePicker.cancel", "datePicker.ok"})
        EXPECT_TRUE(window.contains(sceneRect(ui.find(name)))) << name;
    EXPECT_TRUE(window.contains(sceneRect(calendar)));
    for (const char* name : {"datePicker.cancel", "datePicker.ok"})
        EXPECT_GE(sceneRect(ui.find(name)).top(), sceneRect(calendar).bottom()) << name;
    if (whole)
        EXPECT_TRUE(sceneRect(calendar).contains(sceneRect(day)));

    // Where the calendar is cut, the wheel brings the day into view.
    for (int notch = 0; notch < 10 && !sceneRect(calendar).contains(sceneRect(day)); ++notch) {
        const QPointF at = sceneRect(calendar).center();
        QWheelEvent wheel(at, ui.window()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(ui.window(), &wheel);
        ui.waitUntil([&] { return !calendar->property("moving").toBool(); });
    }
    ASSERT_TRUE(sceneRect(calendar).contains(sceneRect(day)));
    ui.click("datePicker.day31");
    EXPECT_EQ(ui.text("datePicker.chosen"), "Tue, Mar 31");
    ui.click("datePicker.ok");
    EXPECT_TRUE(ui.waitUntil([&] { return vm->commitDate() == QDate(2026, 3, 31); }));
}

TEST_F(MilestoneDialogsQmlTest, TheDatePickerFitsShortWindows)
{
    // The window's minimum size; a screen's free height at twice the scale is shorter still.
    for (const QSize size : {QSize(640, 400), QSize(640, 330)})
        pickTheLastDayWithTheMouse([this] { return makeCreate(); }, size);
}

TEST_F(MilestoneDialogsQmlTest, DISABLED_TheDatePickerAtTheScaleOfItsParentRun)
{
    for (const QSize size : {QSize(640, 400), QSize(640, 330)})
        pickTheLastDayWithTheMouse([this] { return makeCreate(); }, size);
}

TEST(DatePickerScale, AtTwiceTheScaleEveryDayIsPickedWithTheMouse)
{
    QProcessEnvironment environment = childEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const ChildRun run = runChild(
        testBinary(), childTestArguments("MilestoneDialogsQmlTest.DISABLED_TheDatePickerAtTheScaleOfItsParentRun"),
        environment, QDir::currentPath(), std::chrono::minutes(3));
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

}  // namespace
}  // namespace kestrune::test
