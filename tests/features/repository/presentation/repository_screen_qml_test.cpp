// The repository screen over the demo workspace offscreen: a repository without scores, its
// commits and contributors on the two cards, the GitHub action, the toolbar's hover circles, and
// an unknown id.
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/theme/theme.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "features/repository/presentation/activity_timeline_model.h"
#include "features/repository/presentation/repository_detail_view_model.h"
#include "features/scoring/data/scoring_service.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/ui/url_opener.h"
#include "support/fixed_clock.h"
#include "support/screen/fake_url_opener.h"
#include "support/screen/screen_harness.h"
#include "support/temp_data_folder.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QUrl screenSource("qrc:/Kestrune/features/repository/presentation/RepositoryDetailScreen.qml");

class RepositoryScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DemoDataGenerator generator(*database);
        async::waitFor(generator.generateAll());
        const auto rows = async::waitFor(database->selectRaw("SELECT id FROM repositories ORDER BY id LIMIT 1"));
        repositoryId = std::get<QString>(rows.front().values().front());
    }
    void TearDown() override
    {
        async::waitFor(database->selectRaw("SELECT 1"));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2026, 3, 20, 12)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    ProviderContainer container{{databaseProvider.overrideWithValue(database),
                                 ui::urlOpenerProvider.overrideWithValue(std::shared_ptr<ui::UrlOpener>(opener))}};
    QString repositoryId;

    void setStatus(const QString& status)
    {
        const Repository r = *async::waitFor(database->getRepositoryById(repositoryId));
        RepositoriesCompanion row{.id = r.id,
                                  .workspaceId = r.workspaceId,
                                  .githubId = r.githubId,
                                  .name = r.name,
                                  .fullName = r.fullName,
                                  .url = r.url,
                                  .defaultBranch = r.defaultBranch,
                                  .syncStatus = status,
                                  .lastParsedAt = r.lastParsedAt,
                                  .rawMetadata = r.rawMetadata};
        async::waitFor(database->updateRepository(std::move(row)));
    }

    // The selected workspace's live list holds the repository with that status.
    bool listShows(ScreenHarness& ui, SyncStatus status)
    {
        return ui.waitUntil([&] {
            const auto list = container.read(workspaceRepositoriesProvider);
            if (!list.hasData())
                return false;
            for (const RepositoryEntity& r : list.requireValue())
                if (r.id() == repositoryId)
                    return r.syncStatus() == status;
            return false;
        });
    }
};

TEST_F(RepositoryScreenTest, ShowsTheRepositoryWithItsCards)
{
    std::vector<CommitsCompanion> commits;
    for (int i = 0; i < 3; ++i)
        commits.push_back(CommitsCompanion{.sha = QString("c%1").arg(i),
                                           .repositoryId = repositoryId,
                                           .author = i == 0 ? QString("ann") : QString("bo"),
                                           .message = "work",
                                           .committedAt = clock.now().addSecs(-3600 * (i + 1)).toMSecsSinceEpoch()});
    async::waitFor(database->insertCommits(std::move(commits)));
    std::vector<ContributorsCompanion> people;
    people.push_back(ContributorsCompanion{.login = "ann", .repositoryId = repositoryId, .contributions = 60});
    people.push_back(ContributorsCompanion{.login = "bo", .repositoryId = repositoryId, .contributions = 40});
    async::waitFor(database->insertContributors(std::move(people)));

    RepositoryDetailViewModel vm(container, repositoryId, nullptr);
    ScreenHarness ui;
    // Tall enough that the whole column is inside the window.
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm, QSize(1000, 2000)));
    ASSERT_TRUE(ui.waitUntil([&] { return vm.state() == RepositoryDetailViewModel::State::Data; }));
    EXPECT_EQ(ui.text("repository.title"), vm.title());
    EXPECT_NE(vm.title(), "Loading...");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("repository.health.placeholder") == "No health data yet"; }));
    EXPECT_TRUE(ui.isShown("repository.dimension2.pending"));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("activity.commits") == "3"; }));
    EXPECT_EQ(ui.text("activity.authors"), "2");
    EXPECT_EQ(ui.text("activity.lastCommit"), "Last commit: 1h ago");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.text("contributors.busFactor.text") == "Bus Factor: 1"; }));
    EXPECT_EQ(ui.text("contributors.row0.name"), "ann");
    EXPECT_TRUE(ui.isShown("contributors.bar"));

    // The full name and the address can be selected and copied.
    EXPECT_EQ(ui.text("repository.url"), vm.url());
    for (const char* name : {"repository.fullName", "repository.url"}) {
        EXPECT_TRUE(ui.find(name)->property("selectByMouse").toBool()) << name;
        EXPECT_TRUE(ui.find(name)->property("readOnly").toBool()) << name;
    }

    ui.click("repository.openOnGitHub");
    ASSERT_EQ(QUrl(vm.url()).host(), "github.com");
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.front().toString(), vm.url());
}

// A name of 100 characters wraps within its column and the address is cut short: both end before
// the sync badge, inside the card.
TEST_F(RepositoryScreenTest, ALongNameStaysClearOfTheBadge)
{
    const QString name = QString("payments-reconciliation-").repeated(5).left(100);
    async::waitFor(database->runRaw("UPDATE repositories SET name = ?, full_name = ?, url = ? WHERE id = ?",
                                    {name, "northwind/" + name, "https://github.com/northwind/" + name, repositoryId}));
    RepositoryDetailViewModel vm(container, repositoryId, nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm, QSize(800, 900)));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.fullName") && ui.isShown("repository.syncStatus"); }));
    const QQuickItem* badge = ui.find("repository.syncStatus");
    const qreal badgeLeft = badge->mapToScene(QPointF(0, 0)).x();
    for (const char* label : {"repository.fullName", "repository.url"}) {
        const QQuickItem* item = ui.find(label);
        ASSERT_TRUE(item) << label;
        EXPECT_LE(item->mapToScene(QPointF(item->property("contentWidth").toReal(), 0)).x(), badgeLeft) << label;
        EXPECT_LE(item->mapToScene(QPointF(item->width(), 0)).x(), badgeLeft) << label;
    }
    // Both stay whole, to be selected and copied: they wrap within their column.
    EXPECT_GE(ui.find("repository.fullName")->property("lineCount").toInt(), 2);
    EXPECT_GE(ui.find("repository.url")->property("lineCount").toInt(), 1);
}

// The activity card: a failure in place of the header, its icon before its text; the strip's tool
// tip over the day under the pointer.
TEST_F(RepositoryScreenTest, TheActivityCardsFailureAndItsDayTip)
{
    RepositoryDetailViewModel vm(container, repositoryId, nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm, QSize(1000, 2000)));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("activity.header") && ui.isShown("activity.heatmap"); }));
    ActivityTimelineModel& model = *vm.activity();
    model.show(AsyncValue<ActivitySummary>::error(std::make_exception_ptr(std::runtime_error("x"))), clock.now());
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("activity.error"); }));
    EXPECT_FALSE(ui.isShown("activity.header"));
    const QQuickItem* failure = ui.find("activity.failure");
    const QQuickItem* text = ui.find("activity.error");
    ASSERT_TRUE(failure && text);
    // The error icon, 8 of space, then the text.
    EXPECT_NEAR(text->mapToItem(failure, QPointF(0, 0)).x(), 20 + 8, 1.0);

    OrderedMap<QDateTime, int> byDay;
    byDay.insert(clock.now().date().startOfDay(), 2);
    model.show(
        AsyncValue<ActivitySummary>::data(ActivitySummary(
            {.commitCount = 2, .authorCount = 1, .commitsByDay = byDay, .lastCommitAt = clock.now(), .activeDays = 1})),
        clock.now());
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("activity.heatmap"); }));
    QQuickItem* strip = ui.find("activity.heatmap");
    const QObject* tip = strip->findChild<QObject*>("activity.cellTip");
    ASSERT_TRUE(tip);
    const qreal cell = strip->width() / 30;
    for (const int day : {2, 27}) {
        const QPointF over = strip->mapToScene(QPointF((day + 0.5) * cell, strip->height() / 2));
        QTest::mouseMove(ui.window(), over.toPoint());
        ASSERT_TRUE(ui.waitUntil([&] {
            return tip->property("visible").toBool() && tip->property("width").toReal() > 0;
        })) << day;
        const qreal centre =
            strip->mapToScene(QPointF(tip->property("x").toReal() + tip->property("width").toReal() / 2, 0)).x();
        EXPECT_NEAR(centre, over.x(), 1.0) << day;
    }
}

// Under the software renderer, as on a machine without a GPU: the hover circle of each toolbar
// button is drawn around that button, and nothing appears in the window's corner.
TEST_F(RepositoryScreenTest, TheToolbarHoverCircleSitsOnItsButton)
{
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    RepositoryDetailViewModel vm(container, repositoryId, nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.openOnGitHub"); }));
    const QRgb surface = ui.theme().value("surface").value<QColor>().rgb();
    for (const char* name : {"repository.back", "repository.openOnGitHub"}) {
        QQuickItem* button = ui.find(name);
        button->setProperty("hoverEnabled", true);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseMove(ui.window(), centre.toPoint());
        ASSERT_TRUE(ui.waitUntil([&] { return button->property("hovered").toBool(); })) << name;
        // The circle fades in: below the glyph, inside it, the surface gives way once it is drawn.
        QImage image;
        EXPECT_TRUE(ui.waitUntil([&] {
            image = ui.window()->grabWindow();
            return image.pixel(centre.toPoint() + QPoint(0, 16)) != surface;
        })) << name;
        EXPECT_EQ(image.pixel(2, 2), surface) << name;
        QTest::mouseMove(ui.window(), QPoint(500, 500));
    }
    QQuickWindow::setGraphicsApi(api);
}

TEST_F(RepositoryScreenTest, AnUnknownIdIsNotFound)
{
    RepositoryDetailViewModel vm(container, "nope", nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.notFound"); }));
    EXPECT_EQ(ui.text("repository.title"), "Repository");
    EXPECT_FALSE(ui.isShown("repository.openOnGitHub"));
}

// Scores stored by a sync that ends while the screen is open replace "No health data yet".
TEST_F(RepositoryScreenTest, ShowsTheNewScoresOnceTheSyncEnds)
{
    container.notifier(selectedWorkspaceIdProvider)->set(QString(demo_seeds::kWorkspaceId));
    RepositoryDetailViewModel vm(container, repositoryId, nullptr);
    ScreenHarness ui;
    // Tall enough that the dimension cards are inside the window.
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm, QSize(1000, 2000)));
    ASSERT_TRUE(ui.waitUntil([&] {
        return vm.healthState() == RepositoryDetailViewModel::HealthState::None
               && vm.state() == RepositoryDetailViewModel::State::Data;
    }));
    // A card opened before the sync stays, open, when the new scores arrive.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.dimension1.tile"); }));
    QQuickItem* card = ui.find("repository.dimension1");
    ui.click("repository.dimension1.tile");
    ASSERT_TRUE(card->property("expanded").toBool());

    // The screen keeps its first load of the repository row, so the list tells it the sync runs.
    auto repositories = container.listen(workspaceRepositoriesProvider, [](const auto&) {});
    setStatus("syncing");
    ASSERT_TRUE(listShows(ui, SyncStatus::syncing));
    async::waitFor(container.read(scoringServiceProvider)->calculateHealthScores(repositoryId));
    setStatus("synced");
    ASSERT_TRUE(ui.waitUntil([&] { return vm.healthState() == RepositoryDetailViewModel::HealthState::Data; }));
    EXPECT_TRUE(ui.waitUntil([&] { return ui.text("repository.levelMessage") == vm.levelMessage(); }));
    EXPECT_EQ(vm.syncStatusName(), "synced");
    EXPECT_EQ(ui.find("repository.dimension1"), card);
    EXPECT_TRUE(card->property("expanded").toBool());
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.dimension1.gauge"); }));
    // The unfolded evidence (laid out without a binding loop, which would fail the test): its
    // values can be selected and copied.
    ASSERT_TRUE(ui.waitUntil([&] {
        const QQuickItem* value = ui.find("repository.dimension1.evidence0.value");
        return value && value->isVisible();  // below the window's bottom, in the scrolled page
    }));
    EXPECT_TRUE(ui.find("repository.dimension1.evidence0.value")->property("selectByMouse").toBool());
    EXPECT_FALSE(ui.text("repository.dimension1.evidence0.value").isEmpty());
}

TEST_F(RepositoryScreenTest, AFailedSyncSaysWhyUnderItsStatus)
{
    container.notifier(selectedWorkspaceIdProvider)->set(QString(demo_seeds::kWorkspaceId));
    auto repositories = container.listen(workspaceRepositoriesProvider, [](const auto&) {});
    RepositoryDetailViewModel vm(container, repositoryId, nullptr);
    ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(screenSource, &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return vm.state() == RepositoryDetailViewModel::State::Data; }));
    EXPECT_FALSE(ui.isShown("repository.syncError"));

    // What the workspace sync records when the repository's sync fails.
    setStatus("syncing");
    ASSERT_TRUE(listShows(ui, SyncStatus::syncing));
    const QString reason = "GitHub refused the request (422): <b>Server Error</b> &amp; more";
    const QString details = "HttpError [bad response]: GET http://127.0.0.1/repos/acme/web failed with status 422";
    container.notifier(repositorySyncFailuresProvider)->set({{repositoryId, FailureText{reason, details}}});
    setStatus("error");
    ASSERT_TRUE(ui.waitUntil([&] { return vm.syncStatusName() == "error"; }));
    EXPECT_EQ(vm.syncErrorText(), reason);
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.syncError"); }));
    EXPECT_EQ(ui.text("repository.syncError"), reason);
    EXPECT_EQ(ui.find("repository.syncError")->property("textFormat").toInt(), int(Qt::PlainText));
    // The error's own text under the plain words, to be copied.
    EXPECT_EQ(ui.text("repository.syncErrorDetails"), details);
    EXPECT_TRUE(ui.find("repository.syncErrorDetails")->property("selectByMouse").toBool());
    EXPECT_EQ(ui.text("repository.syncStatus.text"), "Error");

    // The next sync moving on takes the reason away.
    container.notifier(repositorySyncFailuresProvider)->set({});
    EXPECT_TRUE(ui.waitUntil([&] { return !ui.isShown("repository.syncError"); }));

    // A failure whose status write did not get through still shows, over the stored status.
    setStatus("synced");
    ASSERT_TRUE(listShows(ui, SyncStatus::synced));
    container.notifier(repositorySyncFailuresProvider)
        ->set({{repositoryId, FailureText{"The disk is full: the database could not be written", QString()}}});
    EXPECT_TRUE(ui.waitUntil([&] { return ui.isShown("repository.syncError"); }));
    EXPECT_EQ(vm.syncStatusName(), "error");
    EXPECT_EQ(ui.text("repository.syncStatus.text"), "Error");
}

}  // namespace
