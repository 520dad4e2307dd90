// The cockpit over a real database and a fake GitHub: the welcome view, a failed load with its
// retry, the selection of the first workspace, the last-sync row, the demo badge and banner, and a
// scripted sync watched through the view model and the screen.
#include "cockpit_fixture.h"

#include "features/cockpit/presentation/cockpit_view_model.h"
#include "features/cockpit/presentation/milestone_focus_view_model.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/ui/message_bar.h"
#include "support/model_changes.h"
#include "support/screen/screen_harness.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>

#include <map>

#include <stdexcept>

namespace kestrune {
namespace {

using test::ScreenContainer;

const QUrl kCockpit(QStringLiteral("qrc:/Kestrune/features/cockpit/presentation/CockpitScreen.qml"));
const QString kToken = QStringLiteral("ghp_CockpitSecretToken0123456789abcdef");

class CockpitTest : public test::CockpitFixture {
protected:
    std::unique_ptr<CockpitViewModel> cockpit()
    {
        auto vm = std::make_unique<CockpitViewModel>(env.container(), &env.router());
        return vm;
    }
    static QVariant cell(CockpitViewModel& vm, int row, RepositoryListModel::Role role)
    {
        RepositoryListModel* model = vm.repositories();
        return model->data(model->index(row), role);
    }
};

TEST_F(CockpitTest, WithoutAWorkspaceTheWelcomeViewOffersDemoModeUntilDemoDataExists)
{
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until([&] { return vm->body() != CockpitViewModel::Body::Loading; }));
    EXPECT_EQ(vm->body(), CockpitViewModel::Body::Welcome);
    EXPECT_FALSE(vm->hasWorkspace());
    EXPECT_TRUE(vm->showTryDemo());
    EXPECT_FALSE(vm->showDemoBadge());

    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tryDemo"); }));
    EXPECT_TRUE(screen.isShown("cockpit.setUpPlanning"));
    EXPECT_FALSE(screen.isShown("cockpit.sync"));

    // The demo data arrives, is selected by itself as the only workspace, and says it is the demo.
    screen.click("cockpit.tryDemo");
    ASSERT_TRUE(screen.waitUntil([&] { return vm->body() == CockpitViewModel::Body::Content && !vm->showTryDemo(); }));
    EXPECT_EQ(env.container().read(selectedWorkspaceIdProvider), std::optional<QString>(demo_seeds::kWorkspaceId));
    EXPECT_TRUE(vm->showDemoBadge());
    EXPECT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.demoBanner"); }));
    EXPECT_TRUE(screen.isShown("cockpit.demoBadge"));
    EXPECT_GT(vm->repositoryCount(), 0);
    EXPECT_FALSE(screen.isShown("cockpit.welcome"));
}

TEST(CockpitErrorTest, WorkspacesThatFailToLoadSayWhyAndRetryLoadsThemAgain)
{
    // The first load of the workspaces fails; the load that Retry starts finds none.
    auto builds = std::make_shared<int>(0);
    auto failing = StreamSource<QList<WorkspaceEntity>>::create(true);
    ScreenContainer env({workspacesProvider.overrideWith([builds, failing](Ref&) {
        return ++*builds == 1 ? failing->stream() : singleValueStream(QList<WorkspaceEntity>());
    })});
    env.signedInAs(kToken);
    auto vm = std::make_unique<CockpitViewModel>(env.container(), &env.router());
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    failing->addError(std::make_exception_ptr(std::runtime_error("database is locked")));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.errorText"); }));
    EXPECT_EQ(screen.text("cockpit.errorText"), "Error: database is locked");
    EXPECT_FALSE(screen.isShown("cockpit.welcome"));

    screen.click("cockpit.retry");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.welcome"); }));
    EXPECT_EQ(*builds, 2);
    EXPECT_FALSE(screen.isShown("cockpit.errorText"));
}

TEST_F(CockpitTest, AFailedDemoGenerationSaysWhyInTheMessageBar)
{
    async::waitFor(env.database->runRaw("CREATE TRIGGER refuse_risk BEFORE INSERT ON slippage_risks "
                                        "BEGIN SELECT RAISE(ABORT, 'risks are off'); END"));
    env.signedInAs(kToken);
    auto vm = cockpit();
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tryDemo"); }));

    screen.click("cockpit.tryDemo");
    const std::shared_ptr<ui::MessageBar> messages = env.container().read(ui::messageBarProvider);
    ASSERT_TRUE(screen.waitUntil([&] { return messages->shown(); }));
    EXPECT_TRUE(messages->text().startsWith("Failed to generate demo data: risks are off"))
        << messages->text().toStdString();
}

TEST_F(CockpitTest, SetUpPlanningGoesToPlanningSetUp)
{
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until([&] { return vm->body() == CockpitViewModel::Body::Welcome; }));
    vm->setUpPlanning();
    EXPECT_EQ(env.location(), "/planning/setup");
}

TEST_F(CockpitTest, TheFirstWorkspaceIsSelectedByItselfAndAnOtherWorkspaceShowsNoDemoBadge)
{
    storeWorkspace("w1", "Acme", clock.now().addSecs(-90 * 60).toMSecsSinceEpoch(), 1);
    storeWorkspace("w2", "Beta", std::nullopt, 2);
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until([&] { return vm->body() != CockpitViewModel::Body::Loading; }));
    // One turn of the event loop shows the progress indicator, then the selection lands.
    ASSERT_TRUE(ScreenContainer::until([&] { return vm->body() == CockpitViewModel::Body::Content; }));
    const auto workspaces = env.container().read(workspacesProvider).requireValue();
    EXPECT_EQ(env.container().read(selectedWorkspaceIdProvider), std::optional<QString>(workspaces.first().id()));
    EXPECT_EQ(vm->lastSyncText(), "Last synced: 1h ago");
    EXPECT_FALSE(vm->showSyncNow());
    EXPECT_FALSE(vm->showDemoBadge());
    EXPECT_FALSE(vm->showDemoBanner());
    EXPECT_TRUE(vm->hasWorkspace());

    // A selection made elsewhere is kept.
    env.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>("w2"));
    vm->autoSelectWorkspace();
    EXPECT_EQ(env.container().read(selectedWorkspaceIdProvider), std::optional<QString>("w2"));
}

TEST_F(CockpitTest, ANeverSyncedWorkspaceWithoutRepositoriesOffersSyncNow)
{
    storeWorkspace("w1", "Acme");
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until([&] { return vm->body() == CockpitViewModel::Body::Content; }));
    EXPECT_EQ(vm->lastSyncText(), "Not synced yet");
    EXPECT_TRUE(vm->showSyncNow());
    EXPECT_EQ(vm->repositoryCount(), 0);

    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.syncNow"); }));
    EXPECT_EQ(screen.text("cockpit.lastSync"), "Not synced yet");
    EXPECT_EQ(screen.text("cockpit.repositoryCount"), "0");
    EXPECT_TRUE(screen.isShown("cockpit.noRepositories"));
    EXPECT_TRUE(screen.isShown("cockpit.sync"));
    // The notifier ignores a workspace without repositories.
    screen.click("cockpit.syncNow");
    EXPECT_FALSE(vm->isSyncing());
    EXPECT_TRUE(env.github.requests().empty());
}

TEST_F(CockpitTest, AScriptedSyncMovesTheBannerAndTheTilesAndEndsWithScores)
{
    storeWorkspace("w1", "Acme");
    const QStringList names{"api", "web", "cli", "docs", "infra"};
    for (int i = 0; i < names.size(); ++i) {
        storeRepository("w1", "r" + QString::number(i + 1), "acme/" + names[i]);
        serve("acme/" + names[i], i == 1 ? QByteArray("/branches") : QByteArray());
    }
    env.github.hold("/repos/acme/docs/commits");
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 5; }));

    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get(), QSize(900, 1400)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.4"); }));
    EXPECT_TRUE(screen.isShown("cockpit.sync"));
    EXPECT_FALSE(screen.isShown("cockpit.syncBanner"));
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::HasHealthRole), false);

    // Progress changes rows in place: the list is never rebuilt during the sync.
    int resets = 0;
    QObject::connect(vm->repositories(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    screen.click("cockpit.sync");
    ASSERT_TRUE(screen.waitUntil([&] { return env.github.heldCount() == 1; }));
    EXPECT_TRUE(vm->isSyncing());
    EXPECT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.syncing"); }));
    EXPECT_FALSE(screen.isShown("cockpit.sync"));
    EXPECT_TRUE(screen.isShown("cockpit.syncBanner"));
    EXPECT_EQ(screen.text("cockpit.syncStep"), "docs: Fetching commits");
    EXPECT_EQ(screen.text("cockpit.syncCount"), "2/5");
    // The failed repository shows its error; the scored ones show their health already.
    EXPECT_TRUE(screen.waitUntil([&] { return cell(*vm, 1, RepositoryListModel::SyncTextRole) == "Sync error"; }));
    EXPECT_TRUE(screen.waitUntil([&] { return cell(*vm, 0, RepositoryListModel::HasHealthRole) == true; }));
    EXPECT_EQ(cell(*vm, 2, RepositoryListModel::HasHealthRole), true);
    EXPECT_EQ(cell(*vm, 3, RepositoryListModel::SyncTextRole), "Syncing...");
    EXPECT_EQ(cell(*vm, 3, RepositoryListModel::HasHealthRole), false);
    EXPECT_EQ(cell(*vm, 1, RepositoryListModel::HasHealthRole), false);

    env.github.release("/repos/acme/docs/commits");
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->isSyncing(); }));
    EXPECT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.sync"); }));
    EXPECT_FALSE(screen.isShown("cockpit.syncBanner"));
    EXPECT_EQ(vm->bannerCountText(), "4/5");
    EXPECT_TRUE(screen.waitUntil([&] {
        for (int row : {0, 2, 3, 4}) {
            if (cell(*vm, row, RepositoryListModel::HasHealthRole) != true)
                return false;
        }
        return true;
    }));
    EXPECT_EQ(cell(*vm, 1, RepositoryListModel::SyncTextRole), "Sync error");
    EXPECT_EQ(cell(*vm, 4, RepositoryListModel::SyncTextRole), "Synced");
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(screen.isShown("cockpit.tile.3"));
    EXPECT_TRUE(screen.waitUntil([&] { return vm->lastSyncText() == "Last synced: just now"; }));
    EXPECT_FALSE(vm->showSyncNow());
    EXPECT_NO_SECRET_IN_LOG(env.capture, kToken);
}

TEST_F(CockpitTest, AFailedSyncTellsWhyInTheTilesStatusTooltip)
{
    storeWorkspace("w1", "Acme");
    storeRepository("w1", "r1", "acme/web");
    serve("acme/web", "/branches");
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 1; }));
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.0"); }));
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::SyncErrorRole), QString());

    screen.click("cockpit.sync");
    ASSERT_TRUE(screen.waitUntil([&] { return cell(*vm, 0, RepositoryListModel::SyncTextRole) == "Sync error"; }));
    const QString reason = cell(*vm, 0, RepositoryListModel::SyncErrorRole).toString();
    EXPECT_EQ(reason, "GitHub had a server error (500). Try again later.");

    // Hovering the status shows the reason as plain text. The offscreen window keeps no pointer
    // from one frame to the next, so the tip is opened as a lasting hover opens it.
    QQuickItem* status = screen.find("tile.sync");
    ASSERT_TRUE(status);
    auto* tip = status->findChild<QObject*>("tile.syncError");
    QObject* hover = status->findChild<QObject*>("tile.syncHover");
    ASSERT_TRUE(tip && hover);
    EXPECT_FALSE(tip->property("visible").toBool());
    EXPECT_TRUE(hover->property("enabled").toBool());
    tip->setProperty("visible", true);
    EXPECT_TRUE(screen.waitUntil([&] { return tip->property("visible").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), reason);
    auto* label = qobject_cast<QQuickItem*>(tip->property("contentItem").value<QObject*>());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(label->property("text").toString(), reason);

    // Never scored, it waits for nothing: its health box shows the failure, not the hourglass.
    EXPECT_TRUE(screen.isShown("tile.pending"));
    EXPECT_EQ(screen.text("tile.pendingIcon"), QString(QChar(0xe001)));  // error outline
}

TEST_F(CockpitTest, AFailureKnownInThisRunIsShownOverTheStoredStatus)
{
    // The stored status may be one that a failed write could not replace (a full disk), or one a
    // cut-off run left ("syncing").
    storeWorkspace("w1", "Acme");
    storeRepository("w1", "r1", "acme/web");
    async::waitFor(env.database->runRaw("UPDATE repositories SET sync_status = 'synced'"));
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 1; }));
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::SyncTextRole), "Synced");

    env.container()
        .notifier(repositorySyncFailuresProvider)
        ->set({{"r1", FailureText{"The disk is full: the database could not be written", QString()}}});
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::SyncStatusRole), QVariant::fromValue(RepositoryListModel::Sync::Error));
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::SyncTextRole), "Sync error");
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::SyncErrorRole), "The disk is full: the database could not be written");

    env.container().notifier(repositorySyncFailuresProvider)->set({});
    EXPECT_EQ(cell(*vm, 0, RepositoryListModel::SyncTextRole), "Synced");
}

TEST_F(CockpitTest, ASyncWithFailuresSaysHowManyFailedWhichAndWhy)
{
    storeWorkspace("w1", "Acme");
    for (const char* name : {"api", "web", "cli"}) {
        storeRepository("w1", QString::fromLatin1(name), "acme/" + QString::fromLatin1(name));
        serve("acme/" + QString::fromLatin1(name), QByteArray(name) == "api" ? QByteArray() : QByteArray("/commits"));
    }
    env.signedInAs(kToken);
    auto vm = cockpit();
    SyncFailureListModel& failures = *vm->failures();
    const QAbstractItemModelTester tester(&failures, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 3; }));
    EXPECT_EQ(vm->failureSummary(), "");
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.2"); }));
    EXPECT_FALSE(screen.isShown("cockpit.syncFailures"));

    screen.click("cockpit.sync");
    ASSERT_TRUE(screen.waitUntil([&] { return vm->isSyncing(); }));
    EXPECT_EQ(vm->failureSummary(), "");
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->isSyncing() && screen.isShown("cockpit.syncFailures"); }));
    EXPECT_EQ(screen.text("cockpit.syncFailures.summary"), "2 of 3 repositories failed to sync");
    ASSERT_EQ(failures.rowCount(), 2);
    QStringList names = test::column(failures, SyncFailureListModel::NameRole);
    EXPECT_EQ(test::column(failures, SyncFailureListModel::ReasonRole),
              QStringList(2, "GitHub had a server error (500). Try again later."));
    for (const QString& details : test::column(failures, SyncFailureListModel::DetailsRole))
        EXPECT_TRUE(details.startsWith("HttpError [bad response]"));
    const QString first = names.first();
    names.sort();
    EXPECT_EQ(names, (QStringList{"acme/cli", "acme/web"}));

    // Which and why, on request; the texts can be copied.
    EXPECT_FALSE(screen.isShown("cockpit.syncFailures.failure0"));
    screen.click("cockpit.syncFailures.details");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.syncFailures.failure1"); }));
    EXPECT_EQ(screen.text("cockpit.syncFailures.failure0"),
              first + ": GitHub had a server error (500). Try again later.");
    EXPECT_TRUE(screen.find("cockpit.syncFailures.failure0")->property("selectByMouse").toBool());
    // Under the plain words, the error's own text, to be copied into a report.
    EXPECT_TRUE(screen.text("cockpit.syncFailures.failureDetails0").startsWith("HttpError [bad response]: GET "));
    EXPECT_TRUE(screen.find("cockpit.syncFailures.failureDetails0")->property("selectByMouse").toBool());

    // Retry syncs again; once the repositories answer, the summary is gone.
    for (const char* name : {"web", "cli"})
        serve("acme/" + QString::fromLatin1(name));
    screen.click("cockpit.syncFailures.retry");
    ASSERT_TRUE(screen.waitUntil([&] { return vm->isSyncing(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->isSyncing(); }));
    EXPECT_EQ(vm->failureSummary(), "");
    EXPECT_EQ(failures.rowCount(), 0);
    EXPECT_TRUE(screen.waitUntil([&] { return !screen.isShown("cockpit.syncFailures"); }));
}

TEST_F(CockpitTest, EachKindOfSyncFailureIsSaidInPlainWordsOverItsOwnText)
{
    storeWorkspace("w1", "Acme");
    // acme/gone is not served: GitHub answers 404 for it.
    storeRepository("w1", "gone", "acme/gone");
    storeRepository("w1", "busy", "acme/busy");
    serve("acme/busy");
    const QByteArray reset = QByteArray::number(test::localTime(2026, 3, 2, 10, 15).toSecsSinceEpoch());
    answers["/repos/acme/busy/commits"] =
        test::FakeResponse::json(403, Json{{"message", "API rate limit exceeded"}},
                                 {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset}});
    storeRepository("w1", "down", "acme/down");
    serve("acme/down", "/branches");
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 3; }));

    async::startDetached(env.container().notifier(syncProvider)->syncWorkspace("w1"), "sync");
    ASSERT_TRUE(ScreenContainer::until([&] { return !vm->isSyncing() && vm->failures()->rowCount() == 3; }));
    const std::map<QString, QString> expected{
        {"acme/gone",
         "GitHub could not find what was asked for (404). It may have been moved or removed, or the token has no "
         "access to it."},
        {"acme/busy", "GitHub's rate limit is used up until 10:15."},
        {"acme/down", "GitHub had a server error (500). Try again later."},
    };
    const SyncFailureListModel& failures = *vm->failures();
    for (int row = 0; row < failures.rowCount(); ++row) {
        const QModelIndex at = failures.index(row);
        const QString name = at.data(SyncFailureListModel::NameRole).toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(at.data(SyncFailureListModel::ReasonRole).toString(), expected.at(name));
        EXPECT_TRUE(at.data(SyncFailureListModel::DetailsRole).toString().startsWith("HttpError [bad response]: "));
    }
    // The tiles' tooltips say the same plain words.
    RepositoryListModel* model = vm->repositories();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = cell(*vm, row, RepositoryListModel::FullNameRole).toString();
        EXPECT_EQ(cell(*vm, row, RepositoryListModel::SyncErrorRole).toString(), expected.at(name));
    }
}

TEST_F(CockpitTest, PageDownAndEndScrollTheListWhereverTheFocusIs)
{
    storeWorkspace("w1", "Acme");
    for (int i = 1; i <= 12; ++i)
        storeRepository("w1", "r" + QString::number(i), "acme/repo" + QString::number(i));
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 12; }));
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get(), QSize(900, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.0"); }));
    QQuickItem* list = screen.find("cockpit.list");
    const auto scrolled = [list] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
    ASSERT_EQ(scrolled(), 0);
    // With the focus on nothing, and on the app bar's sync button outside the list.
    screen.press(Qt::Key_PageDown);
    EXPECT_EQ(scrolled(), list->height() - 40);
    screen.find("cockpit.sync")->forceActiveFocus(Qt::TabFocusReason);
    screen.press(Qt::Key_Down);
    EXPECT_EQ(scrolled(), list->height());
    screen.press(Qt::Key_End);
    EXPECT_TRUE(screen.waitUntil([&] { return list->property("atYEnd").toBool(); }));
    EXPECT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.11"); }));
    screen.press(Qt::Key_Home);
    EXPECT_TRUE(screen.waitUntil([&] { return scrolled() == 0; }));
}

// The scene rectangle of an item.
QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

TEST_F(CockpitTest, OpensAtItsTopWithDemoDataAndUnfoldingTheHealthCardKeepsItsHead)
{
    env.signedInAs(kToken);
    async::waitFor(env.container().notifier(demoProvider)->generateDemoData());
    env.container().invalidate(workspacesProvider);
    auto vm = cockpit();
    // Until the demo workspace's rows and planning repository are there, a progress indicator:
    // never an empty list or the planning set-up card for a workspace that has both.
    auto* focus = qobject_cast<MilestoneFocusViewModel*>(vm->focus());
    ASSERT_NE(focus, nullptr);
    QList<std::pair<int, MilestoneFocusViewModel::Block>> shown;
    const auto note = [&] {
        if (vm->body() == CockpitViewModel::Body::Content)
            shown.append({vm->repositoryCount(), focus->block()});
    };
    QObject::connect(vm.get(), &CockpitViewModel::bodyChanged, note);
    QObject::connect(vm.get(), &CockpitViewModel::repositoryCountChanged, note);
    QObject::connect(focus, &MilestoneFocusViewModel::blockChanged, note);
    ASSERT_TRUE(ScreenContainer::until([&] {
        return vm->body() == CockpitViewModel::Body::Content
               && focus->block() == MilestoneFocusViewModel::Block::Milestones;
    }));
    for (const auto& [count, block] : shown) {
        EXPECT_NE(count, 0) << int(block);
        EXPECT_NE(block, MilestoneFocusViewModel::Block::NoPlanning) << count;
        EXPECT_NE(block, MilestoneFocusViewModel::Block::NoActive) << count;
    }

    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get(), QSize(900, 700)));
    // The focus section fills in after the rows are placed: the list still shows its top.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("focus.tile.0"); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QQuickItem* list = screen.find("cockpit.list");
    ASSERT_NE(list, nullptr);
    const auto contentY = [list] { return list->property("contentY").toReal(); };
    const auto originY = [list] { return list->property("originY").toReal(); };
    EXPECT_EQ(contentY(), originY());
    const QRectF viewport = sceneRect(list);
    EXPECT_TRUE(viewport.contains(sceneRect(screen.find("cockpit.lastSync"))));

    // Unfolding the health card leaves its head where it was.
    list->setProperty("contentY", originY() + 24);
    QCoreApplication::processEvents();
    const QRectF head = sceneRect(screen.find("healthCard.level"));
    ASSERT_TRUE(viewport.contains(head));
    screen.click("healthCard.tap");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("healthCard.evidence.0"); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(sceneRect(screen.find("healthCard.level")), head);
}

TEST_F(CockpitTest, ASyncStartedScrolledDownBringsItsBannerIntoView)
{
    storeWorkspace("w1", "Acme");
    for (int i = 1; i <= 12; ++i) {
        storeRepository("w1", "r" + QString::number(i), "acme/repo" + QString::number(i));
        serve("acme/repo" + QString::number(i));
    }
    env.github.hold("/repos/acme/repo1");
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 12; }));
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get(), QSize(900, 700)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.0"); }));
    QQuickItem* list = screen.find("cockpit.list");
    const auto contentY = [list] { return list->property("contentY").toReal(); };
    const auto originY = [list] { return list->property("originY").toReal(); };
    EXPECT_EQ(contentY(), originY());

    // Scrolled down to the last repositories, a sync brings the list back to its banner.
    list->setProperty("contentY", originY() + 600);
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.isShown("cockpit.lastSync"); }));
    vm->startSync();
    ASSERT_TRUE(screen.waitUntil([&] { return env.github.heldCount() == 1 && screen.isShown("cockpit.syncBanner"); }));
    // Once the header is laid out with the banner (before the next frame is drawn), the list
    // shows its top.
    const auto inView = [&](const char* name) { return sceneRect(list).contains(sceneRect(screen.find(name))); };
    EXPECT_TRUE(screen.waitUntil([&] { return inView("cockpit.syncBanner") && inView("cockpit.lastSync"); }));
    EXPECT_EQ(contentY(), originY());

    env.github.release("/repos/acme/repo1");
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->isSyncing(); }));
}

TEST_F(CockpitTest, TappingATilePushesTheRepository)
{
    storeWorkspace("w1", "Acme");
    storeRepository("w1", "r1", "acme/api");
    env.signedInAs(kToken);
    auto vm = cockpit();
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return vm->body() == CockpitViewModel::Body::Content && vm->repositoryCount() == 1; }));
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kCockpit, vm.get()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("cockpit.tile.0"); }));
    screen.click("cockpit.tile.0");
    EXPECT_TRUE(screen.waitUntil([&] { return env.location() == "/repository/r1"; }));
}

}  // namespace
}  // namespace kestrune
