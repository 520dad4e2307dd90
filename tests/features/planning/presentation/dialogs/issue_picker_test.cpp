// The issue picker: its text rules, the sections' lists and the issue selector over GitHub played
// in process.

#include "dialog_fixture.h"
#include "features/planning/presentation/dialogs/issue_picker_text.h"
#include "features/planning/presentation/dialogs/issue_picker_view_model.h"
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"
#include "support/log_capture.h"
#include "support/model_changes.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

using Json = nlohmann::ordered_json;

// Accepted are an optional sign with decimal or 0x digits, with blanks around them. Whatever else
// is typed gives nullopt, not zero or the readable part: "5 pts" is not 5. A leading zero does not
// mean octal, so "012" is 12.
TEST(IssuePickerTextTest, PointsTexts)
{
    // Both ends of the qint64 range are in the table, each with a neighbour past the edge. The
    // smallest value is reachable only with its minus sign: "0x8000000000000000" is refused rather
    // than wrapped round to a negative number.
    const struct {
        const char* text;
        std::optional<qint64> points;
    } cases[] = {
        {" 5 ", 5},
        {"-3", -3},
        {"+4", 4},
        {"0", 0},
        {"0x1F", 31},
        {"-0x10", -16},
        {"012", 12},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"0x8000000000000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"5 pts", std::nullopt},
        {"1.5", std::nullopt},
        {"--3", std::nullopt},
        {"- 3", std::nullopt},
        {"0x", std::nullopt},
        {"0xG", std::nullopt},
        {"٣", std::nullopt},  // a non-ASCII digit
    };
    // The texts are UTF-8 bytes, so fromUtf8 turns the non-ASCII digit into one character. The
    // streamed text names the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ(parsePointsText(QString::fromUtf8(c.text)), c.points) << c.text;
}

// resyncPointsText decides what a points field shows once its issue's points go from before to
// after. Equal points leave the text alone; different points replace it with the plain number, or
// with nothing when there are none.
TEST(IssuePickerTextTest, PointsFieldFollowsItsIssue)
{
    // For " 6" the points go from 5 to 6, so the field is rewritten as "6" and loses its blank.
    // "05" stands for 5 both before and after, so its leading zero survives.
    const struct {
        const char* current;
        std::optional<qint64> before;
        std::optional<qint64> after;
        const char* shown;
    } cases[] = {
        {"05", 5, 5, "05"},            // unchanged points keep what is typed
        {"abc", 5, std::nullopt, ""},  // no integer over a number empties the field
        {"abc", std::nullopt, std::nullopt, "abc"},
        {"7", 5, 7, "7"},
        {"", 5, 8, "8"},  // changed from outside
        {" 6", 5, 6, "6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resyncPointsText(c.current, c.before, c.after), c.shown) << c.current;
}

TEST(IssuePickerTextTest, CountsAndSearch)
{
    EXPECT_EQ(issueCountText(0), "0 issues");
    EXPECT_EQ(issueCountText(1), "1 issue");
    EXPECT_EQ(issueCountText(2), "2 issues");

    // For the search "12", issue 112 matches by part of its number, 5 by "R12" in its title and 12
    // by its whole number. The last issue has no number, so it shows that an empty search drops
    // nothing.
    const std::vector<Json> issues{
        Json{{"number", 112}, {"title", "Login"}},   Json{{"number", 5}, {"title", "Fix R12 crash"}},
        Json{{"number", 7}, {"title", "Other"}},     Json{{"number", 12}, {"title", "Twelve"}},
        Json{{"number", 8}, {"title", "Dark Mode"}}, Json{{"title", "no number"}},
    };
    // Comparing numbers alone keeps the expectations short while still checking the order of the
    // result.
    const auto numbers = [](const std::vector<Json>& found) {
        std::vector<qint64> out;
        for (const Json& issue : found)
            out.push_back(issueNumberOf(issue));
        return out;
    };
    // Matches stay in list order: the exact number 12 is not moved ahead of 112 or 5.
    EXPECT_EQ(numbers(filteredIssues(issues, "12")), (std::vector<qint64>{112, 5, 12}));
    EXPECT_EQ(numbers(filteredIssues(issues, "dark MODE")), (std::vector<qint64>{8}));
    // Case is ignored but blanks are not: two spaces in the search do not match the single one in
    // "Dark Mode".
    EXPECT_EQ(numbers(filteredIssues(issues, "dark  mode")), (std::vector<qint64>{}));
    EXPECT_EQ(filteredIssues(issues, "").size(), issues.size());
}

// Issue titles of every shape, in the selector's rows and in the chosen issues' rows: one line
// each, and an empty title gives way to the issue's number or reference.
TEST(IssuePickerRows, TitlesOfEveryShapeShowOneLineOrTheirNumber)
{
    const QString arabic = QString::fromUtf16(u"\u062e\u0627\u0631\u0637\u0629 \u0627\u0644\u0637\u0631\u064a\u0642");
    // A long title must come through whole, as neither row text shortens it.
    const QString longTitle(2000, QLatin1Char('w'));
    // The two rows differ only when nothing of the title is left: the selector falls back to "#7",
    // the chosen list to the full "acme/api#7". A title of blanks and line breaks counts as empty,
    // and a break inside a title becomes a space.
    const struct {
        QString title;
        QString row;
        QString chosenRow;
    } cases[] = {
        {"", "#7", "acme/api#7"},
        {" \n ", "#7", "acme/api#7"},
        {"Fix\nthe login", "Fix the login", "Fix the login"},
        {arabic, arabic, arabic},
        {longTitle, longTitle, longTitle},
    };
    for (const auto& c : cases) {
        // The trace takes only the first 20 characters, or the long title would flood a failure
        // message.
        SCOPED_TRACE(c.title.left(20).toStdString());
        SelectedIssueListModel chosen;
        chosen.setIssues({SelectedIssue("acme", "api", 7, c.title, std::nullopt)});
        EXPECT_EQ(chosen.data(chosen.index(0), SelectedIssueListModel::TitleRole).toString(), c.chosenRow);
        EXPECT_EQ(issueRowTitle(c.title, 7), c.row);
    }
}

// A section's new list changes its rows by issue reference; a row that stays keeps its field's
// text unless its points changed, so a typed text follows its issue wherever it moves.
TEST(SelectedIssueListModel, ANewListChangesTheRowsByReference)
{
    const auto issue = [](qint64 number, const char* title, std::optional<qint64> points = std::nullopt) {
        return SelectedIssue("acme", "api", number, title, points);
    };
    // SelectedIssue's equality looks only at owner, repository and number, so the model has to
    // compare titles and points itself to notice "Two" becoming "Deux".
    const QList<SelectedIssue> start{issue(1, "One", 3), issue(2, "Two"), issue(3, "Three")};
    // Each case gives the new list, the references expected in the rows afterwards and the changes
    // the model must tell. An equal list tells nothing, and new points or a new title are told for
    // that role alone. Taking row 2 to row 0 turns One, Two, Three into Three, One, Two in a
    // single move.
    expectRowChanges(
        [] { return std::make_unique<SelectedIssueListModel>(); },
        [](SelectedIssueListModel& model, const QList<SelectedIssue>& issues) { model.setIssues(issues); },
        SelectedIssueListModel::ReferenceRole, start,
        {
            {"the same issues", start, {"acme/api#1", "acme/api#2", "acme/api#3"}, {}},
            {"one picked",
             {issue(1, "One", 3), issue(2, "Two"), issue(3, "Three"), issue(9, "Nine")},
             {"acme/api#1", "acme/api#2", "acme/api#3", "acme/api#9"},
             {"insert 3"}},
            {"one removed", {issue(1, "One", 3), issue(3, "Three")}, {"acme/api#1", "acme/api#3"}, {"remove 1"}},
            {"new points and a new title",
             {issue(1, "One", 5), issue(2, "Deux"), issue(3, "Three")},
             {"acme/api#1", "acme/api#2", "acme/api#3"},
             {"change 0 pointsText", "change 1 title"}},
            {"another order",
             {issue(3, "Three"), issue(1, "One", 3), issue(2, "Two")},
             {"acme/api#3", "acme/api#1", "acme/api#2"},
             {"move 2 to 0"}},
        });

    // This part checks a typed text through a removal, an insertion and a move at once.
    SelectedIssueListModel model;
    ModelChanges changes(model);
    model.setIssues(start);
    // Row 1 is "Two", which has no points. The typed "8" changes only the field's text, so the
    // next list finds the points still none and leaves the text alone.
    model.setTypedPoints(1, "8");
    model.setIssues({issue(3, "Three"), issue(4, "Four"), issue(2, "Two")});
    // "One" is gone and "Four" is new, so "Two" now sits in row 2, and its "8" has come along
    // instead of staying at row 1.
    EXPECT_EQ(column(model, SelectedIssueListModel::PointsTextRole), (QStringList{"", "", "8"}));
    // A model reset would make a view drop its rows and build them again, losing the focus and
    // cursor of a field being edited.
    EXPECT_FALSE(changes.take().contains("reset"));
}

// The fixture plays the dialog around the picker: it holds the Must and Stretch lists, takes each
// new list from a callback and gives both back with setIssues.
class IssuePickerTest : public DialogTest {
protected:
    IssuePickerTest()
    {
        // The tests pick by row, so this order matters: row 0 is #12, which Must already holds,
        // row 1 is #112 and row 2 is #3.
        github.answer("GET /repos/acme/api/issues",
                      Json::array({Json{{"number", 12}, {"title", "Login"}}, Json{{"number", 112}, {"title", "Search"}},
                                   Json{{"number", 3}, {"title", "Docs"}}}));
        // The title contains "12" so that this issue passes the search which
        // SupersededLoadIsDroppedAndTheSearchStays keeps across repositories.
        github.answer("GET /repos/acme/web/issues", Json::array({Json{{"number", 4}, {"title", "Theme 12"}}}));
    }

    LogCapture capture;

    // Set must, stretch and the fixture's answers before calling this, because the last line hands
    // the lists over as they are at that moment. The callbacks reach the picker through the
    // member, so they may run only once it has been assigned.
    void makePicker()
    {
        picker = std::make_unique<IssuePickerViewModel>(
            container(),
            [this](QList<SelectedIssue> list) {
                // The list is stored before setIssues runs, so the picker gets the new Must next
                // to the current Stretch.
                must = std::move(list);
                picker->setIssues(must, stretch);
            },
            [this](QList<SelectedIssue> list) {
                stretch = std::move(list);
                picker->setIssues(must, stretch);
            });
        picker->setIssues(must, stretch);
    }

    // The selector is a child of the picker and goes away after cancel(), so a test must not use
    // the pointer past that point. A null result is only recorded as a failure here; a caller that
    // goes on to use it would still crash.
    IssueSelectorViewModel* open(int section)
    {
        auto* selector = qobject_cast<IssueSelectorViewModel*>(picker->openSelector(section));
        EXPECT_NE(selector, nullptr);
        return selector;
    }

    // Issues load asynchronously, so tests wait for this before they read rows or pick one.
    static bool listShown(IssueSelectorViewModel* selector)
    {
        return selector->issuesState() == IssueSelectorViewModel::IssuesState::List;
    }

    // This is the same issue as row 0 of acme/api, which gives the tests an issue that is already
    // taken.
    QList<SelectedIssue> must{SelectedIssue("acme", "api", 12, "Login", 3)};
    QList<SelectedIssue> stretch;
    std::unique_ptr<IssuePickerViewModel> picker;
};

TEST_F(IssuePickerTest, PickedIssueIsAppendedAndDisabledInBothSections)
{
    makePicker();
    // The selector is opened for Stretch while #12 sits in Must, so the checks below show that a
    // pick in one section blocks the issue in the other.
    IssueSelectorViewModel* selector = open(IssuePickerViewModel::Stretch);
    EXPECT_EQ(selector->title(), "Add Stretch Goal Issue");
    ASSERT_TRUE(
        waitUntil([&] { return selector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    EXPECT_EQ(selector->repositoryNames(), (QStringList{"acme/api", "acme/web"}));
    // No issues are loaded, and no loading state is shown, until a repository is chosen.
    EXPECT_EQ(selector->issuesState(), IssueSelectorViewModel::IssuesState::None);
    selector->chooseRepository("acme/api");
    ASSERT_TRUE(waitUntil([&] { return listShown(selector); }));
    EXPECT_TRUE(selector->isAlreadySelected(12));
    EXPECT_TRUE(selector->model().data(selector->model().index(0), IssueSelectorListModel::SelectedRole).toBool());
    // Without a project every issue says "no estimate".
    EXPECT_EQ(selector->model().data(selector->model().index(1), IssueSelectorListModel::ChipTextRole), "no estimate");
    selector->pick(0);  // already in Must: nothing happens
    EXPECT_TRUE(stretch.isEmpty());
    // Row 1 is #112. The pick comes back through the Stretch callback, which stores the new list
    // and passes it to the picker.
    selector->pick(1);
    ASSERT_EQ(stretch.size(), 1);
    EXPECT_EQ(stretch.at(0).reference(), "acme/api#112");
    EXPECT_EQ(stretch.at(0).title(), "Search");
    // The points are none rather than 0, which agrees with the "no estimate" chip.
    EXPECT_EQ(stretch.at(0).points(), std::nullopt);
    EXPECT_EQ(picker->stretchCountText(), "1 issue");

    // The Must section's selector knows the Stretch pick too.
    IssueSelectorViewModel* mustSelector = open(IssuePickerViewModel::Must);
    EXPECT_EQ(mustSelector->title(), "Add Must Have Issue");
    ASSERT_TRUE(waitUntil(
        [&] { return mustSelector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    mustSelector->chooseRepository("acme/api");
    ASSERT_TRUE(waitUntil([&] { return listShown(mustSelector); }));
    EXPECT_TRUE(mustSelector->isAlreadySelected(112));
    EXPECT_TRUE(mustSelector->isAlreadySelected(12));
    EXPECT_FALSE(mustSelector->isAlreadySelected(3));
    mustSelector->cancel();
    EXPECT_EQ(must.size(), 1);
}

TEST_F(IssuePickerTest, ProjectPointsGiveChipsAndPickedPoints)
{
    // The project must be set before the picker opens a selector, as the points are read from it.
    planningRepository = planningRepository->copyWith({.projectId = QStringLiteral("PVT_1")});
    // One project item ties acme/api#3 to the value 5 in its "Story Points" field. Issues 12 and
    // 112 have no item, so they end with "no estimate".
    const Json item{
        {"content", {{"number", 3}, {"repository", {{"name", "api"}, {"owner", {{"login", "acme"}}}}}}},
        {"fieldValues", {{"nodes", Json::array({Json{{"number", 5}, {"field", {{"name", "Story Points"}}}}})}}}};
    // hasNextPage is false, so this one answer completes the points.
    github.answer("POST https://github.invalid/graphql",
                  Json{{"data",
                        {{"node",
                          {{"items",
                            {{"pageInfo", {{"hasNextPage", false}, {"endCursor", nullptr}}},
                             {"nodes", Json::array({item})}}}}}}}});
    // The answer is held back before the selector opens; otherwise the points could arrive before
    // the loading state is checked.
    github.hold("POST https://github.invalid/graphql");
    makePicker();
    IssueSelectorViewModel* selector = open(IssuePickerViewModel::Must);
    EXPECT_TRUE(selector->pointsLoading());
    ASSERT_TRUE(
        waitUntil([&] { return selector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    // Watching starts before the repository is chosen, so the rows' insertion is recorded too and
    // has to be cleared before the points are released.
    ModelChanges changes(selector->model());
    selector->chooseRepository("acme/api");
    ASSERT_TRUE(waitUntil([&] { return listShown(selector); }));
    // While the points load an issue without points shows no chip.
    EXPECT_EQ(selector->model().data(selector->model().index(2), IssueSelectorListModel::ChipKindRole), "");
    // Discards the changes from loading the list, so the next take() holds only what the points
    // caused.
    changes.take();
    github.release();
    ASSERT_TRUE(waitUntil([&] { return !selector->pointsLoading(); }));
    // The points alter only the two chip roles of the rows already there; no row is inserted,
    // removed or reset.
    EXPECT_EQ(changes.take(), QStringList{"change 0-2 chipText,chipKind"});
    EXPECT_EQ(selector->model().data(selector->model().index(2), IssueSelectorListModel::ChipTextRole), "5 pts");
    EXPECT_EQ(selector->model().data(selector->model().index(2), IssueSelectorListModel::ChipKindRole), "points");
    EXPECT_EQ(selector->model().data(selector->model().index(1), IssueSelectorListModel::ChipTextRole), "no estimate");
    selector->pick(2);
    ASSERT_EQ(must.size(), 2);
    // The 5 points from the project travel with the picked issue, which is appended after #12.
    EXPECT_EQ(must.at(1).toMarkdown(), "- acme/api#3 (5pts)");
}

// The search narrows and widens the issue rows by number: the rows that stay are never rebuilt.
TEST_F(IssuePickerTest, TheSearchChangesTheIssueRowsByNumber)
{
    makePicker();
    IssueSelectorViewModel* selector = open(IssuePickerViewModel::Must);
    ModelChanges changes(selector->model());
    ASSERT_TRUE(
        waitUntil([&] { return selector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    selector->chooseRepository("acme/api");
    ASSERT_TRUE(waitUntil([&] { return listShown(selector); }));
    // Taking the first insertion here leaves the record empty for the first step.
    EXPECT_EQ(changes.take(), QStringList{"insert 0-2"});
    // Each step starts from the rows the one before left, so the order of the steps matters.
    // "search" goes from #12, #112, #3 to #112 alone, removing row 2 before row 0 so that the
    // lower index still holds. "s" then matches "Search" and "Docs", and #3 comes in at row 1.
    const struct {
        const char* search;
        QStringList numbers;
        QStringList told;
    } steps[] = {
        {"12", {"#12", "#112"}, {"remove 2"}},
        {"", {"#12", "#112", "#3"}, {"insert 2"}},
        {"search", {"#112"}, {"remove 2", "remove 0"}},
        {"s", {"#112", "#3"}, {"insert 1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.search);
        selector->setSearch(step.search);
        EXPECT_EQ(column(selector->model(), IssueSelectorListModel::NumberTextRole), step.numbers);
        EXPECT_EQ(changes.take(), step.told);
    }
    selector->cancel();
}

TEST_F(IssuePickerTest, ClosedSelectorIgnoresLateAnswers)
{
    makePicker();
    IssueSelectorViewModel* selector = open(IssuePickerViewModel::Must);
    ASSERT_TRUE(
        waitUntil([&] { return selector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    // The hold goes in before the choice, so the request is still open when the selector is
    // cancelled.
    github.hold("GET /repos/acme/api/issues");
    selector->chooseRepository("acme/api");
    selector->cancel();
    // The selector is gone from the picker before the answer is let go, so the answer arrives with
    // nobody left to take it.
    ASSERT_TRUE(waitUntil([&] { return picker->findChildren<IssueSelectorViewModel*>().isEmpty(); }));
    github.release();
    // Lets the released answer be handled within the test, where a use of the closed selector
    // would show.
    QCoreApplication::processEvents();
    EXPECT_EQ(must.size(), 1);
}

TEST_F(IssuePickerTest, SupersededLoadIsDroppedAndTheSearchStays)
{
    makePicker();
    IssueSelectorViewModel* selector = open(IssuePickerViewModel::Must);
    ASSERT_TRUE(
        waitUntil([&] { return selector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    // The search is typed before any repository is chosen and must still apply to the list that
    // loads later.
    selector->setSearch("12");
    // Only acme/api is held, so acme/web can answer first although it was asked second.
    github.hold("GET /repos/acme/api/issues");
    selector->chooseRepository("acme/api");
    EXPECT_EQ(selector->issuesState(), IssueSelectorViewModel::IssuesState::Loading);
    selector->chooseRepository("acme/web");
    ASSERT_TRUE(waitUntil([&] { return listShown(selector); }));
    github.release();  // the answer for acme/api arrives late
    QCoreApplication::processEvents();
    EXPECT_EQ(selector->selectedRepository(), "acme/web");
    // One row proves both points: the late acme/api answer would have shown #12 and #112, and #4
    // passes the kept search through its title "Theme 12".
    ASSERT_EQ(selector->model().rowCount(), 1);
    EXPECT_EQ(selector->model().data(selector->model().index(0), IssueSelectorListModel::NumberTextRole), "#4");
    selector->setSearch("nothing");
    EXPECT_EQ(selector->issuesState(), IssueSelectorViewModel::IssuesState::Empty);
    EXPECT_EQ(selector->emptyText(), "No issues match your search");
    // The search has left no rows, so row 0 does not exist and the pick must change nothing.
    selector->pick(0);
    EXPECT_EQ(must.size(), 1);
}

TEST_F(IssuePickerTest, FailedLoadOffersRetryAndRepositoryStates)
{
    makePicker();
    IssueSelectorViewModel* selector = open(IssuePickerViewModel::Must);
    ASSERT_TRUE(
        waitUntil([&] { return selector->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Ready; }));
    // No answer is prepared for this repository, and the request ends as a 404.
    selector->chooseRepository("acme/none");
    ASSERT_TRUE(waitUntil([&] { return selector->issuesState() == IssueSelectorViewModel::IssuesState::Error; }));
    // Why, in plain words under "Error loading issues"; GitHub's own text goes to the log.
    EXPECT_EQ(selector->errorReason(), "GitHub could not find what was asked for (404). It may have been moved or "
                                       "removed, or the token has no access to it.");
    EXPECT_TRUE(capture.anyContains("[Issue Picker] Issues not loaded: HttpError [bad response]: "));
    // With an answer now in place, retry() asks again for the chosen repository. The list is empty
    // without a search, hence a different text from the one for a search without matches.
    github.answer("GET /repos/acme/none/issues", Json::array());
    selector->retry();
    ASSERT_TRUE(waitUntil([&] { return selector->issuesState() == IssueSelectorViewModel::IssuesState::Empty; }));
    EXPECT_EQ(selector->emptyText(), "No open issues in this repository");
    // A name without a slash cannot be split into owner and repository, and it ends in the same
    // Error state as a failed request.
    selector->chooseRepository("no-slash");
    ASSERT_TRUE(waitUntil([&] { return selector->issuesState() == IssueSelectorViewModel::IssuesState::Error; }));
    selector->cancel();
}

TEST_F(IssuePickerTest, RepositoryListEmptyOrFailed)
{
    // Cleared before the picker is made, so the selector finds no repositories and must say Empty
    // rather than Ready with no names.
    repositories.clear();
    makePicker();
    IssueSelectorViewModel* empty = open(IssuePickerViewModel::Must);
    ASSERT_TRUE(
        waitUntil([&] { return empty->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Empty; }));
    empty->cancel();
}

TEST_F(IssuePickerTest, RepositoryListFailure)
{
    repositoriesError = true;
    makePicker();
    IssueSelectorViewModel* failed = open(IssuePickerViewModel::Must);
    ASSERT_TRUE(
        waitUntil([&] { return failed->repositoriesState() == IssueSelectorViewModel::RepositoriesState::Error; }));
    // The cause is shown after a fixed prefix, unlike a failed issue load, whose raw text goes to
    // the log.
    EXPECT_EQ(failed->repositoriesErrorText(), "Error loading repos: disk gone");
    failed->cancel();
}

TEST_F(IssuePickerTest, RemoveAndPointsChangesBuildNewLists)
{
    // Replaces the fixture's list before makePicker hands it over, so that there are two rows to
    // tell apart.
    must = {SelectedIssue("acme", "api", 12, "Login", 3), SelectedIssue("acme", "api", 13, "Logout", 5)};
    makePicker();
    // The reference is kept through all the edits below, so new lists have to change this model
    // and not replace it.
    SelectedIssueListModel& rows = picker->section(IssuePickerViewModel::Must);
    EXPECT_EQ(rows.pointsText(1), "5");

    picker->setPointsText(IssuePickerViewModel::Must, 1, "abc");
    EXPECT_EQ(must.at(1).points(), std::nullopt);
    EXPECT_EQ(rows.pointsText(1), "");  // emptied: the points were 5
    picker->setPointsText(IssuePickerViewModel::Must, 1, "xyz");
    EXPECT_EQ(rows.pointsText(1), "xyz");  // stays: the points were none already
    // A negative number is kept as the issue's points, but the Markdown line leaves it out because
    // only points of 1 or more are written.
    picker->setPointsText(IssuePickerViewModel::Must, 1, "-2");
    EXPECT_EQ(must.at(1).points(), -2);
    EXPECT_EQ(must.at(1).toMarkdown(), "- acme/api#13");
    // 0x10 is 16. The points go from 3 to 16, so the field drops the typed form and shows the
    // plain number.
    picker->setPointsText(IssuePickerViewModel::Must, 0, " 0x10 ");
    EXPECT_EQ(must.at(0).points(), 16);
    EXPECT_EQ(rows.pointsText(0), "16");

    picker->remove(IssuePickerViewModel::Must, 0);
    ASSERT_EQ(must.size(), 1);
    EXPECT_EQ(must.at(0).reference(), "acme/api#13");
    // The remaining row moves up to 0 with its own text, not that of the removed row.
    EXPECT_EQ(rows.pointsText(0), "-2");

    // Once disabled, the picker ignores removals and typed points and opens no selector.
    // openSelector is called directly because open() would report the null as a failure.
    picker->setEnabled(false);
    picker->remove(IssuePickerViewModel::Must, 0);
    picker->setPointsText(IssuePickerViewModel::Must, 0, "9");
    EXPECT_EQ(picker->openSelector(IssuePickerViewModel::Must), nullptr);
    EXPECT_EQ(must.size(), 1);
    EXPECT_EQ(must.at(0).points(), -2);
}

}  // namespace
}  // namespace kestrune::test
