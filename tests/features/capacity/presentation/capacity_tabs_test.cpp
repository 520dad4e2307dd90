// The capacity settings view models over a real database: the team tab with its dialog and delete
// confirmation, the workstreams tab, the configuration tab and switching tabs.
#include "capacity_fixture.h"

#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/capacity/presentation/config_tab_view_model.h"
#include "features/capacity/presentation/team_member_list_model.h"
#include "features/capacity/presentation/team_tab_view_model.h"
#include "features/capacity/presentation/workstream_section_list_model.h"
#include "features/capacity/presentation/workstreams_tab_view_model.h"
#include "support/model_changes.h"

#include <QAbstractItemModelTester>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Drives the capacity view models against a real database and checks both what they show and what
// ends up stored. Loads and saves run asynchronously, so each open() helper builds a tab for
// workspace "w1" and waits for its first load, and later steps wait on loading(), saving() or the
// expected rows before asserting. Data is seeded through the fixture's service, past the tab, so a
// tab that is already open is told to reload afterwards. Row notifications are gathered by
// ModelChanges, and take() hands over those since the previous call, so the order of take() calls
// matters.
class TeamTabTest : public CapacityFixture {
protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so
    // only compile in void functions. After a failed wait the tab is still returned.
    std::unique_ptr<TeamTabViewModel> open()
    {
        auto tab = std::make_unique<TeamTabViewModel>(container, "w1");
        EXPECT_TRUE(waitUntil([&] { return !tab->loading(); }));
        return tab;
    }
    // Waits for both conditions, because the old rows may already have the wanted count while a
    // load is still running. The result is meant for an ASSERT, so that a test stops before it
    // reads rows that never came.
    bool reloaded(TeamTabViewModel& tab, int count)
    {
        return waitUntil([&] { return !tab.loading() && tab.members()->count() == count; });
    }
};

TEST_F(TeamTabTest, CountTextFollowsTheMembers)
{
    auto tab = open();
    EXPECT_EQ(tab->countText(), "0 team members");
    EXPECT_TRUE(tab->empty());
    // Writes through the service, which leaves the open tab's rows as they were until the reload
    // below. The FTE of 0.5 is what the subtitle later shows as "50% FTE".
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann Lee"), 0.5, true));
    tab->reload();
    ASSERT_TRUE(reloaded(*tab, 1));
    EXPECT_EQ(tab->countText(), "1 team member");
    const QModelIndex row = tab->members()->index(0);
    EXPECT_EQ(row.data(TeamMemberListModel::TitleRole).toString(), "Ann Lee");
    EXPECT_EQ(row.data(TeamMemberListModel::SubtitleRole).toString(), "@alee - 50% FTE");
    // An inactive member without a name still counts, so the text moves on to the plural "2 team
    // members".
    async::waitFor(service->upsertTeamMember("w1", "bo", std::nullopt, 1.0, false));
    tab->reload();
    ASSERT_TRUE(reloaded(*tab, 2));
    EXPECT_EQ(tab->countText(), "2 team members");
}

TEST_F(TeamTabTest, SaveIsEnabledExactlyWhileTheLoginHasText)
{
    auto tab = open();
    tab->openAddDialog();
    TeamMemberDialogModel* dialog = tab->memberDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Add Team Member");
    EXPECT_FALSE(dialog->editing());
    EXPECT_EQ(dialog->fteText(), "100%");
    EXPECT_FALSE(dialog->canSave());
    dialog->setLogin("a");
    EXPECT_TRUE(dialog->canSave());
    // Three spaces are not text: the login is judged by its trimmed content, not by its length.
    dialog->setLogin("   ");
    EXPECT_FALSE(dialog->canSave());
    tab->saveDialog();  // refused: the dialog stays open
    // Comparing the pointer shows that the refused save neither closed the dialog nor replaced it
    // with a new one.
    EXPECT_EQ(tab->memberDialog(), dialog);
    dialog->setLogin("");
    EXPECT_FALSE(dialog->canSave());
}

TEST_F(TeamTabTest, AddingStoresANewActiveMemberTrimmed)
{
    // The seeded member has the same login as the one added below but is inactive. Two rows at the
    // end show that adding makes a new member instead of updating the one with that login.
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann"), 0.5, false));
    auto tab = open();
    tab->openAddDialog();
    tab->memberDialog()->setLogin("  alee ");
    // A name of spaces only is stored as no name at all, which is what the loop below uses to find
    // the new member.
    tab->memberDialog()->setDisplayName("   ");
    tab->memberDialog()->setFtePerDay(0.3);
    tab->memberDialog()->setActive(false);  // not offered when adding, and never used
    tab->saveDialog();
    EXPECT_EQ(tab->memberDialog(), nullptr);
    ASSERT_TRUE(reloaded(*tab, 2));
    int added = 0;
    for (const TeamMemberEntity& m : stored()) {
        // The seeded member is named "Ann", so a missing name singles out the added row whatever
        // order the rows come in.
        if (m.displayName() == std::nullopt) {
            ++added;
            EXPECT_EQ(m.githubLogin(), "alee");
            EXPECT_TRUE(m.isActive());
            EXPECT_DOUBLE_EQ(m.defaultFtePerDay(), 0.3);
        }
    }
    // Without this count the checks inside the loop would pass unnoticed if no row matched.
    EXPECT_EQ(added, 1);
}

TEST_F(TeamTabTest, EditingKeepsTheIdAndCanActivate)
{
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann Lee"), 0.5, false));
    auto tab = open();
    // The id is taken before the edit so that it can be compared afterwards; an edit that deleted
    // and inserted the member would give another one.
    const QString id = stored().front().id();
    EXPECT_FALSE(tab->members()->index(0).data(TeamMemberListModel::ActiveRole).toBool());
    tab->openEditDialog(0);
    TeamMemberDialogModel* dialog = tab->memberDialog();
    EXPECT_EQ(dialog->title(), "Edit Team Member");
    EXPECT_EQ(dialog->login(), "alee");
    EXPECT_EQ(dialog->displayName(), "Ann Lee");
    EXPECT_EQ(dialog->fteText(), "50%");
    dialog->setActive(true);
    tab->saveDialog();
    // Waits on the stored member rather than on the row count, which is 1 both before and after
    // the edit and so says nothing about the save.
    ASSERT_TRUE(waitUntil([&] { return stored().front().isActive(); }));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().front().id(), id);
    tab->openEditDialog(0);
    // An empty login blocks saving in an edit just as it does when adding; cancelling then drops
    // the dialog.
    tab->memberDialog()->setLogin("");
    EXPECT_FALSE(tab->memberDialog()->canSave());
    tab->cancelDialog();
    EXPECT_EQ(tab->memberDialog(), nullptr);
}

TEST_F(TeamTabTest, DeleteAsksFirst)
{
    async::waitFor(service->upsertTeamMember("w1", "alee", QString("Ann Lee"), 0.5, true));
    auto tab = open();
    tab->requestDelete(0);
    EXPECT_TRUE(tab->deleteOpen());
    EXPECT_EQ(tab->deleteText(), "Remove Ann Lee from the team?");
    // The request only opens the question, so the member must still be stored at this point.
    EXPECT_EQ(stored().size(), 1);
    tab->answerDelete(false);
    EXPECT_FALSE(tab->deleteOpen());
    // Runs the events already queued, giving a deletion started by the refusal a chance to take
    // effect before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(stored().size(), 1);
    tab->requestDelete(0);
    tab->answerDelete(true);
    ASSERT_TRUE(reloaded(*tab, 0));
    EXPECT_TRUE(stored().isEmpty());
}

// The tab's own actions change the member rows by id, as the list is told after each reload: an
// added member is one row inserted, an edit changes only the roles its row shows anew, and a
// deletion removes one row.
TEST_F(TeamTabTest, AddingEditingAndDeletingChangeTheRowsById)
{
    // These members have no display name, so their titles fall back to the login, as in "ann 1"
    // below.
    for (const char* login : {"ann", "bo", "cy"})
        async::waitFor(service->upsertTeamMember("w1", login, std::nullopt, 1.0, true));
    // The tab is built directly instead of with open(), because the recorder must be attached
    // before the first load ends in order to see the rows arrive as "insert 0-2".
    auto tab = std::make_unique<TeamTabViewModel>(container, "w1");
    TeamMemberListModel& model = *tab->members();
    ModelChanges changes(model);
    ASSERT_TRUE(reloaded(*tab, 3));
    EXPECT_EQ(changes.take(), QStringList{"insert 0-2"});

    // Each row as "<title> <FTE>", and " inactive" for an inactive member.
    const auto shown = [&model] {
        // The FTE comes from the entity and not from the subtitle, so 1.0 reads "1" and 0.5 reads
        // "0.5". Together with the title and the active flag, this makes every edit below visible
        // in the text that the loop waits for.
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row).data(TeamMemberListModel::TitleRole).toString() + ' '
                        + QString::number(model.members().at(row).defaultFtePerDay())
                        + (model.index(row).data(TeamMemberListModel::ActiveRole).toBool() ? "" : " inactive");
        return rows;
    };
    // Fetches the dialog anew on each call, since a successful save discards the previous one.
    const auto edit = [&tab](int row, const std::function<void(TeamMemberDialogModel&)>& change) {
        tab->openEditDialog(row);
        change(*tab->memberDialog());
        tab->saveDialog();
    };
    // Each step starts from the rows the previous one left, so the order matters: after "ann" is
    // deleted, "bo" is row 0. Naming "cy" as "Cy Young" reports only the title, because the
    // initial stays C.
    const RowsCase<std::function<void()>> steps[] = {
        {"a member added",
         [&] {
             tab->openAddDialog();
             tab->memberDialog()->setLogin("dee");
             tab->saveDialog();
         },
         {"ann 1", "bo 1", "cy 1", "dee 1"},
         {"insert 3"}},
        {"a new FTE",
         [&] { edit(1, [](TeamMemberDialogModel& dialog) { dialog.setFtePerDay(0.5); }); },
         {"ann 1", "bo 0.5", "cy 1", "dee 1"},
         {"change 1 subtitle"}},
        {"a name with the login's initial",
         [&] { edit(2, [](TeamMemberDialogModel& dialog) { dialog.setDisplayName("Cy Young"); }); },
         {"ann 1", "bo 0.5", "Cy Young 1", "dee 1"},
         {"change 2 title"}},
        {"a deactivation",
         [&] { edit(3, [](TeamMemberDialogModel& dialog) { dialog.setActive(false); }); },
         {"ann 1", "bo 0.5", "Cy Young 1", "dee 1 inactive"},
         {"change 3 isActive"}},
        {"a member deleted",
         [&] {
             // Both calls are needed, as the request alone deletes nothing.
             tab->requestDelete(0);
             tab->answerDelete(true);
         },
         {"bo 0.5", "Cy Young 1", "dee 1 inactive"},
         {"remove 0"}},
        {"a reload without changes", [&] { tab->reload(); }, {"bo 0.5", "Cy Young 1", "dee 1 inactive"}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.next();
        // In the last step the rows match from the start, so only loading() holds the wait back.
        // That works because reload() turns loading on before it returns.
        ASSERT_TRUE(waitUntil([&] { return !tab->loading() && shown() == step.keys; }))
            << shown().join(", ").toStdString();
        // Also empties the recorder, so the next step is compared with its own changes only.
        EXPECT_EQ(changes.take(), step.told);
    }
}

TEST_F(TeamTabTest, AFailedLoadShowsAnErrorInsteadOfASpinner)
{
    // With the table gone the query for the members fails, which makes the load end in an error.
    async::waitFor(database->selectRaw("DROP TABLE team_members"));
    auto tab = std::make_unique<TeamTabViewModel>(container, "w1");
    ASSERT_TRUE(waitUntil([&] { return !tab->loading(); }));
    EXPECT_TRUE(tab->error().startsWith("Error: ")) << tab->error().toStdString();
    tab->reload();
    // Checked before any event runs: reload() itself must turn loading on and clear the old error,
    // or the view would show a stale message during the retry.
    EXPECT_TRUE(tab->loading());
    EXPECT_TRUE(tab->error().isEmpty());
    // Lets the second load end too before the tab is destroyed.
    ASSERT_TRUE(waitUntil([&] { return !tab->loading(); }));
}

// Sections are addressed by number, which is also their row: 0 is Frontend, 1 Backend, 2 Platform
// and 3 Shared. open() waits for the first load, as in the team tests.
class WorkstreamsTabTest : public CapacityFixture {
protected:
    std::unique_ptr<WorkstreamsTabViewModel> open()
    {
        auto tab = std::make_unique<WorkstreamsTabViewModel>(container, "w1");
        EXPECT_TRUE(waitUntil([&] { return !tab->loading(); }));
        return tab;
    }
    // Reads the full names, such as "acme/web", from a section's own repository model, in row
    // order.
    static QStringList chips(WorkstreamsTabViewModel& tab, int section)
    {
        return column(*tab.sections()->repos(section), WorkstreamRepoListModel::FullNameRole);
    }
};

TEST_F(WorkstreamsTabTest, FourSectionsEvenWithoutMappings)
{
    auto tab = open();
    WorkstreamSectionListModel& sections = *tab->sections();
    // Checks the model's consistency for as long as it lives; in Fatal mode a broken model rule
    // aborts the test program instead of being recorded as a failed expectation.
    QAbstractItemModelTester tester(&sections, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(sections.rowCount(), 4);
    EXPECT_EQ(column(sections, WorkstreamSectionListModel::LabelRole),
              (QStringList{"Frontend", "Backend", "Platform", "Shared"}));
    for (int i = 0; i < 4; ++i) {
        const QModelIndex row = sections.index(i);
        EXPECT_EQ(row.data(WorkstreamSectionListModel::WorkstreamRole).toInt(), i);
        EXPECT_EQ(row.data(WorkstreamSectionListModel::EmptyTextRole).toString(), "No repositories mapped");
        // The role and repos(i) must give the same object, so that changes recorded on one are
        // those a view using the other sees.
        EXPECT_EQ(row.data(WorkstreamSectionListModel::ReposRole).value<WorkstreamRepoListModel*>(), sections.repos(i));
        EXPECT_TRUE(chips(*tab, i).isEmpty());
    }
}

TEST_F(WorkstreamsTabTest, AddingSplitsTheInputAndRemovingDeletesAtOnce)
{
    auto tab = open();
    // The chips follow the mappings by id: one row inserted or removed, never a reset.
    ModelChanges changes(*tab->sections()->repos(1));
    tab->openAddDialog(1);
    // An input needs exactly one slash with text on both sides: "acme" has none, "acme/web/app"
    // has two and "/web" lacks the owner. Each refusal leaves the dialog open, so the next input
    // needs no reopening.
    for (const char* refused : {"acme", "acme/web/app", "", "/web"}) {
        EXPECT_FALSE(tab->submitAddDialog(refused)) << refused;
        EXPECT_TRUE(tab->dialogOpen());
    }
    // Surrounding spaces are trimmed. The true result only means that the input was accepted; the
    // chip appears later, hence the wait.
    EXPECT_TRUE(tab->submitAddDialog("  acme/web  "));
    EXPECT_FALSE(tab->dialogOpen());
    ASSERT_TRUE(waitUntil([&] { return chips(*tab, 1) == QStringList{"acme/web"}; }));
    EXPECT_EQ(changes.take(), QStringList{"insert 0"});
    tab->openAddDialog(1);
    tab->submitAddDialog("acme/api");
    // Within a section the chips follow the loaded order, which the database does not fix.
    ASSERT_TRUE(waitUntil([&] { return chips(*tab, 1).size() == 2; }));
    EXPECT_TRUE(chips(*tab, 1).contains("acme/api"));
    // The row is looked up by name because "acme/api" may have landed before or after it.
    const int web = static_cast<int>(chips(*tab, 1).indexOf("acme/web"));
    ASSERT_GE(web, 0);
    // Discards the insert of "acme/api", whose row is not predictable, so that only the removal is
    // compared below.
    changes.take();
    const QString id = tab->sections()->repos(1)->index(web).data(WorkstreamRepoListModel::MappingIdRole).toString();
    tab->removeRepo(id);
    ASSERT_TRUE(waitUntil([&] { return chips(*tab, 1) == QStringList{"acme/api"}; }));
    EXPECT_EQ(changes.take(), QStringList{"remove " + QString::number(web)});
}

TEST_F(WorkstreamsTabTest, ADuplicateMappingIsReportedAndChangesNothing)
{
    // Maps the repository to Backend, section 1, while the dialog below is opened for section 0.
    // The duplicate is therefore found across sections, not just within one.
    async::waitFor(service->setRepoWorkstream("w1", "acme", "web", WorkstreamType::backend));
    auto tab = open();
    tab->openAddDialog(0);
    // The input is well formed, so it is accepted; the duplicate comes to light only afterwards
    // and is reported through the message the test waits for.
    EXPECT_TRUE(tab->submitAddDialog("acme/web"));
    ASSERT_TRUE(waitUntil([&] { return messages->shown(); }));
    EXPECT_EQ(messages->text(), "acme/web is already mapped to a workstream");
    EXPECT_TRUE(chips(*tab, 0).isEmpty());
    EXPECT_EQ(chips(*tab, 1), QStringList{"acme/web"});
    EXPECT_EQ(async::waitFor(service->getWorkstreams("w1")).size(), 1);
}

// Compares the tab with the stored configuration, which the helpers read and write without going
// through the tab. Seeding with store() has to come before open(), whose first load picks it up.
class ConfigTabTest : public CapacityFixture {
protected:
    std::unique_ptr<ConfigTabViewModel> open()
    {
        auto tab = std::make_unique<ConfigTabViewModel>(container, "w1");
        EXPECT_TRUE(waitUntil([&] { return !tab->loading(); }));
        return tab;
    }
    QString storedStatuses() { return async::waitFor(service->getPlanningConfig("w1")).doneStatuses(); }
    // Counts the table's rows directly, so default values shown by the tab cannot be mistaken for
    // a stored configuration.
    qint64 storedRows()
    {
        const auto rows = async::waitFor(database->selectRaw("SELECT COUNT(*) FROM planning_config"));
        // COUNT(*) gives one row with one column; std::get throws if that value is not held as a
        // qint64.
        return std::get<qint64>(rows.front().values().front());
    }
    void store(const QString& statuses)
    {
        // Replaces only the done statuses; the other settings keep their defaults.
        async::waitFor(service->savePlanningConfig(defaultPlanningConfig("w1").copyWith({.doneStatuses = statuses})));
    }
};

TEST_F(ConfigTabTest, DefaultsShowAndNothingIsStoredUntilAChange)
{
    auto tab = open();
    EXPECT_EQ(tab->sprintLengthText(), "10 days");
    EXPECT_EQ(tab->sprintLengthIndex(), 1);
    EXPECT_EQ(tab->focusFactorText(), "80%");
    EXPECT_EQ(tab->focusFactorLabel(), "80%");
    EXPECT_EQ(tab->velocityWindowText(), "3 sprints");
    EXPECT_EQ(tab->velocityWindowIndex(), 1);
    EXPECT_EQ(tab->doneStatuses(), QStringList({"Done", "Closed"}));
    // Opening the tab and reading its defaults must not write a row.
    EXPECT_EQ(storedRows(), 0);
    // The argument is an index into the choices, not a number of days: index 1 was "10 days" and
    // index 2 gives 15.
    tab->chooseSprintLength(2);
    ASSERT_TRUE(waitUntil([&] { return !tab->saving(); }));
    EXPECT_EQ(tab->sprintLengthText(), "15 days");
    const PlanningConfigEntity saved = async::waitFor(service->getPlanningConfig("w1"));
    EXPECT_EQ(saved.id(), "config_w1");
    EXPECT_EQ(saved.sprintLengthDays(), 15);
}

TEST_F(ConfigTabTest, DoneStatusChips)
{
    struct Case {
        const char* stored;
        bool add;
        const char* text;
        const char* expected;
    };
    // Statuses are one comma-separated text. Removing "Done" from "Done,Closed,Done" drops both
    // copies, and adding "A,B" yields two entries. Removing the unknown "Nothing" from " Done
    // ,,Closed" still stores the tidied "Done,Closed", without spaces or the empty entry.
    const Case cases[] = {
        {"Done,Closed,Done", false, "Done", "Closed"},
        {"Done,Closed", true, "Won't Fix", "Done,Closed,Won't Fix"},
        {"Done,Closed", true, "  Shipped  ", "Done,Closed,Shipped"},
        {"Done,Closed", true, "A,B", "Done,Closed,A,B"},
        {"Done,Closed", true, "   ", "Done,Closed"},
        {" Done ,,Closed", false, "Nothing", "Done,Closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::string(" / ") + c.text);
        // Overwrites what the previous case left, since every case uses the same workspace.
        store(c.stored);
        auto tab = open();
        if (c.add) {
            // An add counts only while the dialog is open, whereas a removal needs no dialog.
            // Blank text closes the dialog as well.
            tab->openStatusDialog();
            tab->addDoneStatus(c.text);
            EXPECT_FALSE(tab->statusDialogOpen());
        } else
            tab->removeDoneStatus(c.text);
        ASSERT_TRUE(waitUntil([&] { return !tab->saving(); }));
        EXPECT_EQ(tab->doneStatuses(), QString(c.expected).split(','));
        // A change that changes nothing stores nothing new; the stored text is then the seeded one.
        if (QString(c.text).trimmed().isEmpty())
            EXPECT_EQ(storedStatuses(), c.stored);
        else
            EXPECT_EQ(storedStatuses(), c.expected);
    }
}

TEST_F(ConfigTabTest, TheDoneStatusDialogTakesOneAddAndIgnoresTheRest)
{
    store("Done,Closed");
    auto tab = open();
    tab->addDoneStatus("Before");  // no dialog open
    tab->openStatusDialog();
    EXPECT_TRUE(tab->statusDialogOpen());
    tab->addDoneStatus("QA");
    // The first add has already closed the dialog, so this repeat is ignored and "QA" appears
    // once, as with a double press.
    tab->addDoneStatus("QA");
    ASSERT_TRUE(waitUntil([&] { return !tab->saving(); }));
    EXPECT_EQ(tab->doneStatuses(), QStringList({"Done", "Closed", "QA"}));

    tab->openStatusDialog();
    tab->closeStatusDialog();
    tab->addDoneStatus("Cancelled");
    ASSERT_TRUE(waitUntil([&] { return !tab->saving(); }));
    // Neither "Before" nor "Cancelled" reached the store, because the dialog was closed each time.
    EXPECT_EQ(storedStatuses(), "Done,Closed,QA");
}

TEST_F(ConfigTabTest, TwoQuickChangesAreBothKept)
{
    auto tab = open();
    // Four changes follow without a wait between them. Each save has to build on the one before;
    // if each started from the configuration first loaded, the last would put the earlier settings
    // back to their defaults.
    tab->chooseSprintLength(3);
    tab->chooseVelocityWindow(4);
    tab->setFocusFactor(0.85);
    tab->removeDoneStatus("Closed");
    // Nothing shows before its save has completed.
    EXPECT_EQ(tab->sprintLengthText(), "10 days");
    ASSERT_TRUE(waitUntil([&] { return !tab->saving(); }));
    // Index 3 stands for 20 days and index 4 for 6 sprints. Removing "Closed" from the default
    // "Done,Closed" leaves "Done".
    const PlanningConfigEntity saved = async::waitFor(service->getPlanningConfig("w1"));
    EXPECT_EQ(saved.sprintLengthDays(), 20);
    EXPECT_EQ(saved.velocityWindowIterations(), 6);
    EXPECT_DOUBLE_EQ(saved.focusFactor(), 0.85);
    EXPECT_EQ(saved.doneStatuses(), "Done");
    EXPECT_EQ(tab->sprintLengthText(), "20 days");
    EXPECT_EQ(tab->velocityWindowText(), "6 sprints");
    EXPECT_EQ(tab->focusFactorText(), "85%");
}

TEST(CapacitySettings, ChangingTabsMakesTheTabAnew)
{
    // Declared first and so destroyed last, after the screen, the container and the database that
    // use the folder.
    TempDataFolder dataFolder;
    auto database = std::make_shared<AppDatabase>();
    ProviderContainer container{{databaseProvider.overrideWithValue(database)}};
    CapacitySettingsViewModel screen(container, "w1", nullptr);
    EXPECT_EQ(screen.title(), "Capacity Settings");
    EXPECT_EQ(screen.tabLabels(), QStringList({"Team", "Workstreams", "Config"}));
    // A QPointer turns null when its object is destroyed, which lets the test see the old tab go
    // without touching freed memory.
    QPointer<QObject> first = screen.tab();
    ASSERT_NE(qobject_cast<TeamTabViewModel*>(first), nullptr);
    screen.setTabIndex(2);
    EXPECT_NE(qobject_cast<ConfigTabViewModel*>(screen.tab()), nullptr);
    screen.setTabIndex(0);
    EXPECT_NE(screen.tab(), nullptr);
    // Deletions posted with deleteLater() are run here explicitly, because no event loop is there
    // to return to and process them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    auto* team = qobject_cast<TeamTabViewModel*>(screen.tab());
    ASSERT_NE(team, nullptr);
    // Returning to the team tab starts a fresh load, so nothing is carried over from the first
    // one.
    EXPECT_TRUE(team->loading());
    // Let the loads finish while the temporary data folder is still there.
    EXPECT_TRUE(waitUntil([&] { return !team->loading(); }));
}

// A reload changes the member rows by id: a member who came, went or moved is told as such, and
// one who stayed only with the roles whose shown value changed.
TEST(TeamMemberListModel, AReloadChangesTheRowsByMemberId)
{
    // The id doubles as the login, and without a name the login is also the title. Each case can
    // thus name just the fields it changes.
    const auto member = [](const char* id, double fte = 1.0, bool active = true,
                           std::optional<QString> name = std::nullopt) {
        return TeamMemberEntity({.id = id,
                                 .workspaceId = "w1",
                                 .githubLogin = id,
                                 .displayName = std::move(name),
                                 .avatarUrl = std::nullopt,
                                 .defaultFtePerDay = fte,
                                 .isActive = active});
    };
    const QList<TeamMemberEntity> start{member("a"), member("b"), member("c")};
    // Every case starts again from a, b, c. Keeping only b reports "remove 2" before "remove 0",
    // since removing from the end leaves the lower row numbers valid. Naming "a" as "Zoe" changes
    // the initial along with the title, and c, a, b is a single move rather than a removal and an
    // insertion.
    expectRowChanges(
        [] { return std::make_unique<TeamMemberListModel>(); },
        [](TeamMemberListModel& model, const QList<TeamMemberEntity>& members) { model.setMembers(members); },
        TeamMemberListModel::MemberIdRole, start,
        {
            {"the same members", start, {"a", "b", "c"}, {}},
            {"a new FTE", {member("a"), member("b", 0.5), member("c")}, {"a", "b", "c"}, {"change 1 subtitle"}},
            {"a name and a deactivation",
             {member("a", 1.0, true, "Zoe"), member("b"), member("c", 1.0, false)},
             {"a", "b", "c"},
             {"change 0 title,initial", "change 2 isActive"}},
            {"a member added",
             {member("a"), member("b"), member("d"), member("c")},
             {"a", "b", "d", "c"},
             {"insert 2"}},
            {"two gone", {member("b")}, {"b"}, {"remove 2", "remove 0"}},
            {"another order", {member("c"), member("a"), member("b")}, {"c", "a", "b"}, {"move 2 to 0"}},
            {"all gone", {}, {}, {"remove 0-2"}},
        });
}

}  // namespace
