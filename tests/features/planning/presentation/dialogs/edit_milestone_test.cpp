// The edit milestone dialog's view model: its start values, the body and row a save writes, the
// kept link markers, what was left unchanged, what a failure leaves, and a sign-out while open
// (the create dialog's too).

#include "core/auth/auth_provider.h"
#include "dialog_fixture.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "platform/ui/message_bar.h"
#include "support/milestone_builders.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

namespace kestrune::test {
namespace {

using ::testing::HasSubstr;

// A save first reads the issue with the GET, because the markers and the order of its lists are
// taken from the current body, and then writes it with the PATCH. Both paths end in 7, the number
// storeMilestone() gives its milestone.
const QString kGet = QStringLiteral("GET /repos/acme/plan/issues/7");
const QString kPatch = QStringLiteral("PATCH /repos/acme/plan/issues/7");

class EditMilestoneTest : public DialogTest {
protected:
    // Comes from the same container as the view model and so works on the same database: rows
    // stored here are what the dialog sees, and what a save wrote can be read back.
    std::shared_ptr<PlanningDataRepository> planning() { return container().read(planningDataRepositoryProvider); }
    std::shared_ptr<AuthNotifier> auth() { return container().notifier(authStateProvider); }

    // A stored milestone numbered 7 with a baseline, a parse warning, and two Must and one
    // Stretch references (one without title or points).
    MilestoneEntity storeMilestone()
    {
        const QList<ParseWarning> warnings{ParseWarning({
            .severity = ParseWarningSeverity::warning,
            .message = QStringLiteral("Invalid date"),
            .lineNumber = 2,
            .context = std::nullopt,
        })};
        // The baseline says 8 points while the Must references below add up to only 3. A save that
        // computed the baseline anew instead of keeping it would therefore show up in the row.
        async::waitFor(planning()->upsertMilestone(QStringLiteral("m1"), "p1", 7, "Launch", QStringLiteral("Old text"),
                                                   localTime(2026, 2, 1), localTime(2026, 4, 1), std::nullopt,
                                                   QStringLiteral("@bob"), MilestoneState::atRisk, warnings, 2, 8,
                                                   localTime(2026, 3, 1, 12)));
        const auto reference = [](const char* id, IssueReferenceSection section, const char* repo, qint64 number,
                                  std::optional<QString> title, std::optional<qint64> points) {
            return issueReferenceWith({
                .id = id,
                .section = section,
                .repoName = repo,
                .issueNumber = number,
                .state = IssueState::open,
                .title = std::move(title),
                .storyPoints = points,
            });
        };
        // The Stretch reference stands between the two Must ones, so the dialog has to sort them
        // by section and cannot rely on their position. r3 has neither title nor points, to cover
        // both gaps.
        async::waitFor(planning()->upsertIssueReferences(
            "m1", {reference("r1", IssueReferenceSection::must, "api", 12, QStringLiteral("Login"), 3),
                   reference("r2", IssueReferenceSection::stretch, "web", 4, QStringLiteral("Theme"), 2),
                   reference("r3", IssueReferenceSection::must, "api", 13, std::nullopt, std::nullopt)}));
        return stored();
    }

    // Reads the milestone back from the database, so a test sees what was really written. It
    // expects a single milestone under p1 and throws when there is none, because first() must not
    // be called on an empty list.
    MilestoneEntity stored()
    {
        const QList<MilestoneEntity> milestones = async::waitFor(planning()->getMilestonesByPlanningRepo("p1"));
        if (milestones.isEmpty())
            throw std::runtime_error("no stored milestone");
        return milestones.first();
    }

    // The milestone passed in is the state the dialog opens with. A test can change the stored row
    // afterwards to play a sync that happens while the dialog is open.
    std::unique_ptr<EditMilestoneViewModel> make(const MilestoneEntity& milestone)
    {
        return std::make_unique<EditMilestoneViewModel>(container(), milestone, [this] { ++syncs; });
    }
};

TEST_F(EditMilestoneTest, OpensWithTheMilestonesValues)
{
    auto vm = make(storeMilestone());
    EXPECT_EQ(vm->title(), "Launch");
    EXPECT_EQ(vm->description(), "Old text");
    // The row holds "@bob"; the dialog shows the owner without the @ and adds it again when it
    // writes the body.
    EXPECT_EQ(vm->owner(), "bob");
    EXPECT_EQ(vm->startDate(), QDate(2026, 2, 1));
    EXPECT_EQ(vm->commitDate(), QDate(2026, 4, 1));
    EXPECT_EQ(vm->targetDate(), std::nullopt);
    EXPECT_EQ(vm->startDateText(), "Feb 1, 2026");
    EXPECT_EQ(vm->targetDateText(), "Set later");
    ASSERT_EQ(vm->mustIssues().size(), 2);
    EXPECT_EQ(vm->mustIssues().at(0).toMarkdown(), "- acme/api#12 (3pts)");
    // A missing title becomes an empty string, while missing points stay unset, so that "no
    // points" is not mixed up with zero.
    EXPECT_EQ(vm->mustIssues().at(1).title(), "");
    EXPECT_EQ(vm->mustIssues().at(1).points(), std::nullopt);
    ASSERT_EQ(vm->stretchIssues().size(), 1);
    EXPECT_EQ(vm->stretchIssues().at(0).reference(), "acme/web#4");
    // Singular and plural are told apart: two Must issues, but one Stretch issue.
    EXPECT_EQ(vm->picker().mustCountText(), "2 issues");
    EXPECT_EQ(vm->picker().stretchCountText(), "1 issue");
}

TEST_F(EditMilestoneTest, SaveRewritesTheIssueKeepsTheMarkersAndWritesTheRow)
{
    const MilestoneEntity milestone = storeMilestone();
    auto vm = make(milestone);
    QSignalSpy finished(vm.get(), &EditMilestoneViewModel::finished);
    // A sync meanwhile must not leak into the row the save writes.
    async::waitFor(planning()->upsertMilestone(QStringLiteral("m1"), "p1", 7, "Launch", std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, MilestoneState::completed, {},
                                               5, 20, localTime(2026, 3, 5)));
    vm->setTitle("  Launch 2 ");
    vm->setDescription("Ship it\nto everyone");
    // An empty owner removes the value: the body gets no Owner line and the row stores null rather
    // than an empty string.
    vm->setOwner("");
    vm->clearStartDate();
    vm->setTargetDate(QDate(2026, 5, 2));
    // The two markers are spaced differently and have free text between them. The save finds both,
    // moves them to the end in one uniform spelling and drops the free text, since the body is
    // built anew from the dialog's values.
    github.answer(kGet, Json{{"number", 7},
                             {"body", "Commit: 2026-04-01\n<!--kestrune:pb_feature_id:f-1-->\nfree text\n"
                                      "<!-- kestrune:pb_parent_id:p-9 -->\n"}});
    github.answer(kPatch, Json{{"number", 7}});

    async::waitFor(vm->updateMilestone());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    const Json sent = github.bodyOf(kPatch).value();
    EXPECT_EQ(sent["title"], "Launch 2");
    // The line break in the description becomes a space, because a description takes up a single
    // line of the body. The cleared start date and owner have no line, and the target date set in
    // the dialog gets one.
    EXPECT_EQ(sent["body"], "Description: Ship it to everyone\nCommit: 2026-04-01\nTarget: 2026-05-02\n\n## Must\n"
                            "- acme/api#12 (3pts)\n- acme/api#13\n\n## Stretch\n- acme/web#4 (2pts)\n\n"
                            "<!-- kestrune:pb_feature_id:f-1 -->\n<!-- kestrune:pb_parent_id:p-9 -->\n");

    const MilestoneEntity row = stored();
    EXPECT_EQ(row.title(), "Launch 2");
    EXPECT_EQ(row.description(), "Ship it to everyone");
    EXPECT_EQ(row.manualStartDate(), std::nullopt);
    EXPECT_EQ(row.commitDate(), localTime(2026, 4, 1));
    EXPECT_EQ(row.targetDate(), localTime(2026, 5, 2));
    EXPECT_EQ(row.owner(), std::nullopt);
    // State, parse warnings and baseline are those of the milestone the dialog was opened with.
    // The sync above had written completed, no warnings and a baseline of 5 issues and 20 points,
    // and none of that may survive the save.
    EXPECT_EQ(row.state(), MilestoneState::atRisk);
    EXPECT_EQ(row.parseWarnings(), milestone.parseWarnings());
    EXPECT_EQ(row.initialMustCount(), 2);
    EXPECT_EQ(row.initialMustPoints(), 8);
    EXPECT_EQ(row.baselineCapturedAt(), localTime(2026, 3, 1, 12));
    EXPECT_EQ(row.issueReferences().size(), 3);  // the sync replaces them, not the dialog
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(container().read(ui::messageBarProvider)->text(), "Milestone updated successfully");
}

// What the user left as it was is written as the issue had it: a list in the issue's order (the
// stored one is grouped by repository), the description with every character of its line. What the
// user changed is written as the dialog holds it.
TEST_F(EditMilestoneTest, WhatTheUserLeftUnchangedIsWrittenAsTheIssueHadIt)
{
    // These characters can count as line or page breaks in some text handling, but only a newline
    // ends the description's line here. Splitting or normalising at them would change a text the
    // user never touched.
    const QString description = QStringLiteral("Fish\u2028tanks\vand\fponds\rtoo");
    async::waitFor(planning()->upsertMilestone(QStringLiteral("m1"), "p1", 7, "Launch", description, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, MilestoneState::active, {}));
    const auto reference = [](const char* id, IssueReferenceSection section, const char* repo, qint64 number) {
        return issueReferenceWith({.id = id, .section = section, .repoName = repo, .issueNumber = number});
    };
    async::waitFor(
        planning()->upsertIssueReferences("m1", {reference("r1", IssueReferenceSection::must, "web", 101),
                                                 reference("r2", IssueReferenceSection::must, "web", 102),
                                                 reference("r3", IssueReferenceSection::must, "schemas", 7),
                                                 reference("r4", IssueReferenceSection::stretch, "api", 1),
                                                 reference("r5", IssueReferenceSection::stretch, "api", 2)}));
    // Web and schemas are mixed in the Must list and the Stretch issues run backwards, so neither
    // list is in the order the rows were stored in. The first line also carries points and a title
    // that the stored reference lacks.
    github.answer(kGet, Json{{"number", 7},
                             {"body", "Description: " + description.toStdString()
                                          + "\n\n## Must\n- acme/web#101 (3 pts) - Tanks\n- acme/schemas#7\n"
                                            "- acme/web#102\n\n## Stretch\n- acme/api#2\n- acme/api#1\n"}});
    github.answer(kPatch, Json{{"number", 7}});

    auto unchanged = make(stored());
    async::waitFor(unchanged->updateMilestone());
    // Only the order is taken from the issue. Each line is written from the dialog's own data,
    // which is why the points and title after web#101 are gone.
    EXPECT_EQ(github.bodyOf(kPatch).value()["body"],
              "Description: " + description.toStdString()
                  + "\n\n## Must\n- acme/web#101\n- acme/schemas#7\n- acme/web#102\n\n## Stretch\n- acme/api#2\n"
                    "- acme/api#1\n");
    EXPECT_EQ(stored().description(), description);

    // New points keep the list's order; a list with an issue less and a retyped description do not.
    github.clearRequests();
    // Opens a second dialog on the saved row. The fake still answers the GET with the first body,
    // so this save is compared with the same issue as the one before.
    auto changed = make(stored());
    QList<SelectedIssue> must = changed->mustIssues();
    // In the dialog's grouped list the second entry is web#102, which the issue lists third. The
    // new points must appear on that third line without moving it.
    must[1] = must[1].withPoints(5);
    changed->setMustIssues(must);
    // Removes api#1 and keeps api#2. With an issue less, the list no longer matches the issue's
    // and is written as the dialog holds it.
    changed->setStretchIssues({changed->stretchIssues().at(1)});
    changed->setDescription(QStringLiteral("Fish\ntanks"));
    async::waitFor(changed->updateMilestone());
    EXPECT_EQ(github.bodyOf(kPatch).value()["body"], "Description: Fish tanks\n\n## Must\n- acme/web#101\n"
                                                     "- acme/schemas#7\n- acme/web#102 (5pts)\n\n## Stretch\n"
                                                     "- acme/api#2\n");
    EXPECT_EQ(stored().description(), "Fish tanks");
}

TEST_F(EditMilestoneTest, ASecondPressWhileSavingSavesOnce)
{
    auto vm = make(storeMilestone());
    QSignalSpy finished(vm.get(), &EditMilestoneViewModel::finished);
    vm->setTitle("Launch 2");
    github.answer(kGet, Json{{"number", 7}, {"body", "Commit: 2026-04-01\n"}});
    github.answer(kPatch, Json{{"number", 7}});
    // Holding the first of the two requests keeps the save at its very start, so the second press
    // falls before anything has been written.
    github.hold(kGet);
    vm->save();
    ASSERT_TRUE(waitUntil([&] { return github.count(kGet) == 1; }));
    vm->save();
    github.release();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    QCoreApplication::processEvents();
    // Comparing the whole list checks the order as well: one read followed by one write, and no
    // second pair from the second press.
    EXPECT_EQ(github.requests(), (QStringList{kGet, kPatch}));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(stored().title(), "Launch 2");
}

// Both dialogs: signed out while open (GitHub rejected the token), the dialog says so with the
// sign-in page's reason, sends nothing more and keeps what was typed. Opened before the sign-in
// state is known, nothing is taken for a sign-out.
TEST_F(EditMilestoneTest, ASignOutWhileADialogIsOpenIsSaidAndItSendsNothingMore)
{
    auto edit = make(storeMilestone());
    CreateMilestoneViewModel create(container(), [this] { ++syncs; });
    // No sign-in has happened yet, and that alone must not be reported as a sign-out.
    EXPECT_FALSE(edit->signedOut());
    // Signed in, as the dialogs are opened in the application.
    async::waitFor(auth()->signInWithToken(QStringLiteral("ghp_token")));
    async::waitFor(auth()->updateUserInfo(QStringLiteral("octocat")));
    edit->setTitle("Launch 2");
    create.setTitle("v2");
    // Signing in and filling in the user's name also change the sign-in state, but only a change
    // to signed out may count.
    EXPECT_FALSE(edit->signedOut());

    async::waitFor(auth()->signOut(SignOutReason::tokenRejected));
    // The casts give both pointers the common base type, which the braced list needs to have a
    // single element type. Both dialogs have to behave alike here.
    for (MilestoneFormViewModel* vm :
         {static_cast<MilestoneFormViewModel*>(edit.get()), static_cast<MilestoneFormViewModel*>(&create)}) {
        EXPECT_TRUE(vm->signedOut());
        EXPECT_EQ(vm->errorText(), "GitHub rejected your token, so you were signed out. Sign in again.");
        EXPECT_FALSE(vm->picker().enabled());
    }
    // Both calls are still made after the sign-out, so the empty request list below shows that the
    // view models themselves refuse to send, not just that a button is disabled.
    async::waitFor(edit->updateMilestone());
    async::waitFor(create.createMilestone());
    EXPECT_TRUE(github.requests().isEmpty());
    EXPECT_EQ(edit->title(), "Launch 2");
    EXPECT_EQ(create.title(), "v2");
}

TEST_F(EditMilestoneTest, OwnerIsStoredBareAndWrittenWithOneAt)
{
    auto vm = make(storeMilestone());
    // All leading @ signs and the surrounding spaces are removed for the row, and exactly one @ is
    // put back for the issue body.
    vm->setOwner(" @@carol ");
    // GitHub returns null for an issue without a description. The save has to treat it as an empty
    // body with no markers to keep.
    github.answer(kGet, Json{{"number", 7}, {"body", nullptr}});
    github.answer(kPatch, Json{{"number", 7}});
    async::waitFor(vm->updateMilestone());
    // The newlines on both sides make sure that the owner stands on a line of its own, with no
    // second @ and nothing after the name.
    EXPECT_THAT(github.bodyOf(kPatch).value()["body"].get<std::string>(), HasSubstr("\nOwner: @carol\n"));
    EXPECT_EQ(stored().owner(), "carol");
}

TEST_F(EditMilestoneTest, GitHubFailureLeavesTheRowUnwritten)
{
    auto vm = make(storeMilestone());
    vm->setTitle("Renamed");
    // The read succeeds and only the write fails, which is the latest point at which GitHub can
    // refuse. The row must be written after the PATCH has succeeded, or the database would show a
    // title the issue never got.
    github.answer(kGet, Json{{"number", 7}, {"body", ""}});
    github.answer(kPatch, Json{{"message", "Server Error"}}, 500);
    async::waitFor(vm->updateMilestone());
    EXPECT_EQ(vm->errorText(), "GitHub had a server error (500). Try again later.");
    EXPECT_THAT(vm->errorDetails().toStdString(), HasSubstr("with status 500"));
    EXPECT_FALSE(vm->saving());
    EXPECT_EQ(stored().title(), "Launch");
    EXPECT_EQ(syncs, 0);
}

TEST_F(EditMilestoneTest, NoPlanningRepositoryAndBlankTitle)
{
    // Has to come before storeMilestone(), which already builds the container.
    repoInfo.reset();
    auto vm = make(storeMilestone());
    vm->setTitle(" ");
    async::waitFor(vm->updateMilestone());
    // The title is checked before the repository, so the first press reports only the blank title.
    // The second press clears that message and gets as far as the missing repository, which the
    // create dialog passes over in silence.
    EXPECT_EQ(vm->titleError(), "Title is required");
    EXPECT_TRUE(github.requests().isEmpty());

    vm->setTitle("Launch");
    async::waitFor(vm->updateMilestone());
    EXPECT_EQ(vm->titleError(), "");
    EXPECT_EQ(vm->errorText(), "Exception: Planning repository not configured. Go to Settings to configure.");
    EXPECT_TRUE(github.requests().isEmpty());
    EXPECT_FALSE(vm->saving());
}

TEST_F(EditMilestoneTest, PickerRangesAndDatesOutsideThem)
{
    const QDate today(2026, 3, 10);
    MilestoneEntity milestone = storeMilestone();
    auto vm = make(milestone);
    // With start and commit cleared and no target stored, each picker falls back to its default:
    // today, 14 days ahead and 21 days ahead. A commit date left in place could have decided where
    // the target picker opens.
    vm->clearStartDate();
    vm->clearCommitDate();
    auto* start = qobject_cast<ui::DatePicker*>(vm->selectStartDate());
    EXPECT_EQ(start->helpText(), "Select Start Date");
    // Editing allows dates up to a year back, since a milestone may already be running; the create
    // dialog's range begins today.
    EXPECT_EQ(start->first(), today.addDays(-365));
    EXPECT_EQ(start->last(), today.addDays(730));
    EXPECT_EQ(start->chosen(), today);
    auto* commit = qobject_cast<ui::DatePicker*>(vm->selectCommitDate());
    EXPECT_EQ(commit->chosen(), today.addDays(14));
    EXPECT_EQ(commit->first(), today.addDays(-365));
    auto* target = qobject_cast<ui::DatePicker*>(vm->selectTargetDate());
    EXPECT_EQ(target->chosen(), today.addDays(21));

    // A stored start long ago keeps its value; its picker opens on the first month in range.
    vm->setStartDate(QDate(2020, 1, 15));
    auto* old = qobject_cast<ui::DatePicker*>(vm->selectStartDate());
    // The range begins 365 days before March 10, 2026, so March 2025 is its first month and there
    // is no way further back. The stored day lies outside the range and so is not offered as the
    // choice.
    EXPECT_EQ(old->shownYear(), 2025);
    EXPECT_EQ(old->shownMonth(), 3);
    EXPECT_FALSE(old->hasChoice());
    EXPECT_FALSE(old->canGoBack());
    old->accept();  // nothing chosen: nothing handed over
    old->cancel();
    EXPECT_EQ(vm->startDate(), QDate(2020, 1, 15));
    vm->setTargetDate(QDate(2030, 1, 1));
    auto* late = qobject_cast<ui::DatePicker*>(vm->selectTargetDate());
    // The range ends 730 days after today, on March 9, 2028, so a date in 2030 opens the picker on
    // March 2028, its last month.
    EXPECT_EQ(late->shownYear(), 2028);
    EXPECT_EQ(late->shownMonth(), 3);
    EXPECT_FALSE(late->canGoForward());
    late->cancel();
    // Opening and cancelling the picker must not pull the date into the range; it changes only
    // when the user accepts another day.
    EXPECT_EQ(vm->targetDate(), QDate(2030, 1, 1));
}

}  // namespace
}  // namespace kestrune::test
