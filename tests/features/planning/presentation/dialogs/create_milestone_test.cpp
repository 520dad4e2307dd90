// The create milestone dialog's view model: validation, the request it sends, success and failure.

#include "dialog_fixture.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "platform/ui/message_bar.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

namespace kestrune::test {
namespace {

using ::testing::HasSubstr;

// The fake GitHub finds its answers, holds and counts by this exact "method path" text. The
// fixture answers a GET on the same path for the look before creating, so counting by this key
// counts created issues only.
const QString kCreate = QStringLiteral("POST /repos/acme/plan/issues");

class CreateMilestoneTest : public DialogTest {
protected:
    // Builds the container if it does not exist yet, so a test that changes what the container
    // serves does so before calling this. The callback counts started syncs in the fixture, which
    // outlives the view model.
    std::unique_ptr<CreateMilestoneViewModel> make()
    {
        return std::make_unique<CreateMilestoneViewModel>(container(), [this] { ++syncs; });
    }
};

// A title of spaces counts as blank. The check comes before any traffic, so not even the look for
// existing issues is sent, and a later press with a real title clears the message.
TEST_F(CreateMilestoneTest, BlankTitleIsRequiredAndSendsNothing)
{
    auto vm = make();
    vm->setTitle("   ");
    async::waitFor(vm->createMilestone());
    EXPECT_EQ(vm->titleError(), "Title is required");
    EXPECT_FALSE(vm->loading());
    EXPECT_TRUE(github.requests().isEmpty());

    vm->setTitle("v1");
    github.answer(kCreate, Json{{"number", 3}}, 201);
    async::waitFor(vm->createMilestone());
    EXPECT_EQ(vm->titleError(), "");
}

// The missing repository is noticed before the title is checked: even an empty title gives no
// title error. The edit dialog does it the other way round and checks the title first.
TEST_F(CreateMilestoneTest, WithoutPlanningRepositoryThePressChangesNothing)
{
    repoInfo.reset();
    auto vm = make();
    EXPECT_FALSE(vm->repositoryConfigured());
    vm->setTitle("");
    async::waitFor(vm->createMilestone());
    EXPECT_EQ(vm->titleError(), "");
    EXPECT_EQ(vm->errorText(), "");
    EXPECT_TRUE(github.requests().isEmpty());
    EXPECT_EQ(syncs, 0);
}

TEST_F(CreateMilestoneTest, SuccessSendsTheIssueStartsTheSyncClosesAndTellsTheUser)
{
    auto vm = make();
    QSignalSpy finished(vm.get(), &CreateMilestoneViewModel::finished);
    // The spaces around the title and the owner must not reach GitHub, and the owner's own @ must
    // not be doubled in the body.
    vm->setTitle("  v1.0 Release ");
    vm->setOwner(" @alice ");
    vm->setCommitDate(QDate(2026, 4, 1));
    vm->setMustIssues({SelectedIssue("acme", "api", 12, "Login", 3), SelectedIssue("acme", "api", 13, "Logout")});
    vm->setStretchIssues({SelectedIssue("acme", "web", 4, "Theme", 2)});
    github.answer(kCreate, Json{{"number", 3}}, 201);
    // Holding the answer keeps the request under way, so the loading state and the disabled picker
    // can be seen before release() lets it finish.
    github.hold(kCreate);

    vm->create();
    ASSERT_TRUE(waitUntil([&] { return github.count(kCreate) == 1; }));
    EXPECT_TRUE(vm->loading());
    EXPECT_FALSE(vm->picker().enabled());
    github.release();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));

    // The signal's argument is true when the milestone was created.
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    const Json sent = github.bodyOf(kCreate).value();
    EXPECT_EQ(sent["title"], "v1.0 Release");
    EXPECT_EQ(sent["labels"], Json::array({"pm:milestone"}));
    // Header lines come first, then a blank line and the two sections. A date that is not set gets
    // no line, so there is no Target here, and an issue without points, like number 13, gets no
    // points suffix.
    EXPECT_EQ(sent["body"], "Commit: 2026-04-01\nOwner: @alice\n\n## Must\n- acme/api#12 (3pts)\n- acme/api#13\n\n"
                            "## Stretch\n- acme/web#4 (2pts)\n");
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(container().read(ui::messageBarProvider)->text(), "Milestone created successfully");
}

TEST_F(CreateMilestoneTest, GitHubFailureKeepsTheInputAndTheErrorUntilTheNextPress)
{
    auto vm = make();
    vm->setTitle("v1");
    vm->setTargetDate(QDate(2026, 5, 1));
    github.answer(kCreate, Json{{"message", "Validation Failed"}}, 422);
    async::waitFor(vm->createMilestone());
    EXPECT_EQ(vm->errorText(), "GitHub refused the request (422): Validation Failed");
    // The short text is for reading at a glance; the details also carry the status.
    EXPECT_THAT(vm->errorDetails().toStdString(), HasSubstr("with status 422"));
    EXPECT_FALSE(vm->loading());
    EXPECT_TRUE(vm->picker().enabled());
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(vm->title(), "v1");

    // Editing does not clear the error; the next press does, and sends again.
    vm->setTitle("v2");
    EXPECT_FALSE(vm->errorText().isEmpty());
    github.answer(kCreate, Json{{"number", 4}}, 201);
    async::waitFor(vm->createMilestone());
    EXPECT_EQ(vm->errorText(), "");
    // One request for the refused press and one for the press that succeeded.
    EXPECT_EQ(github.count(kCreate), 2);
    EXPECT_EQ(syncs, 1);
}

TEST_F(CreateMilestoneTest, ClosedWhileSendingStillStartsTheSyncButShowsNothing)
{
    auto vm = make();
    vm->setTitle("v1");
    github.answer(kCreate, Json{{"number", 3}}, 201);
    github.hold(kCreate);
    vm->create();
    ASSERT_TRUE(waitUntil([&] { return github.count(kCreate) == 1; }));
    // Destroys the view model while its request is still held. The issue is created on GitHub
    // anyway, so the sync has to start without the dialog, and the code that runs after the answer
    // must not touch the destroyed view model.
    vm.reset();
    github.release();
    ASSERT_TRUE(waitUntil([&] { return syncs == 1; }));
    EXPECT_FALSE(container().read(ui::messageBarProvider)->shown());
}

TEST_F(CreateMilestoneTest, ASecondPressWhileSendingMakesNoSecondIssue)
{
    auto vm = make();
    QSignalSpy finished(vm.get(), &CreateMilestoneViewModel::finished);
    vm->setTitle("v1");
    github.answer(kCreate, Json{{"number", 3}}, 201);
    github.hold(kCreate);
    vm->create();
    ASSERT_TRUE(waitUntil([&] { return github.count(kCreate) == 1; }));
    // The first request is still held, so this press meets a view model that is loading and has to
    // be ignored.
    vm->create();
    github.release();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    // Gives work still queued in the event loop a chance to run, so that a late second request or
    // signal would show in the counts below.
    QCoreApplication::processEvents();
    EXPECT_EQ(github.count(kCreate), 1);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(syncs, 1);
}

TEST_F(CreateMilestoneTest, DatePickersRangesAndInitialDates)
{
    auto vm = make();
    // Matches the fixture's fixed clock, from which the view model takes its own today.
    const QDate today(2026, 3, 10);
    struct Case {
        std::optional<QDate> commit;
        std::optional<QDate> target;
        QDate commitInitial;
        QDate targetInitial;
    };
    // Without dates the pickers open 14 and 21 days ahead, on March 24 and March 31. With only a
    // commit date, the target picker opens on that date too. With both set, each opens on its own.
    const Case cases[] = {
        {std::nullopt, std::nullopt, today.addDays(14), today.addDays(21)},
        {QDate(2026, 6, 1), std::nullopt, QDate(2026, 6, 1), QDate(2026, 6, 1)},
        {QDate(2026, 6, 1), QDate(2026, 7, 2), QDate(2026, 6, 1), QDate(2026, 7, 2)},
    };
    for (const Case& c : cases) {
        vm->setCommitDate(c.commit);
        vm->setTargetDate(c.target);
        auto* commit = qobject_cast<ui::DatePicker*>(vm->selectCommitDate());
        auto* target = qobject_cast<ui::DatePicker*>(vm->selectTargetDate());
        EXPECT_EQ(commit->helpText(), "Select Commit Date");
        EXPECT_EQ(target->helpText(), "Select Target Date (Optional)");
        EXPECT_EQ(commit->first(), today);
        EXPECT_EQ(commit->last(), today.addDays(730));
        EXPECT_EQ(target->first(), today);
        EXPECT_EQ(target->last(), today.addDays(730));
        EXPECT_EQ(commit->chosen(), c.commitInitial);
        EXPECT_EQ(target->chosen(), c.targetInitial);
        // Cancelling must leave the dates as they were, including unset ones that the picker had
        // opened with a proposed day.
        commit->cancel();
        target->cancel();
        EXPECT_EQ(vm->commitDate(), c.commit);
        EXPECT_EQ(vm->targetDate(), c.target);
    }

    auto* commit = qobject_cast<ui::DatePicker*>(vm->selectCommitDate());
    commit->choose(2026, 3, 9);  // before today: not selectable
    EXPECT_EQ(commit->chosen(), QDate(2026, 6, 1));
    commit->choose(2026, 8, 31);
    commit->accept();
    EXPECT_EQ(vm->commitDate(), QDate(2026, 8, 31));
    EXPECT_EQ(vm->commitDateText(), "Aug 31, 2026");
    vm->clearCommitDate();
    EXPECT_EQ(vm->commitDateText(), "Set later");
    // The target date is left over from the last case above and shows that clearing the commit
    // date does not touch it.
    EXPECT_EQ(vm->targetDateText(), "Jul 2, 2026");
    vm->clearTargetDate();
    EXPECT_EQ(vm->targetDateText(), "Optional");
    // With no header values the body starts directly with the blank line before the first section;
    // these nine characters are that newline, the heading and its line end.
    EXPECT_EQ(vm->buildMilestoneBody().left(9), "\n## Must\n");
}

}  // namespace
}  // namespace kestrune::test
