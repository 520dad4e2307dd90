// Outside text full of markup, entities, right-to-left script and great length, fed through the
// fakes into every field the screens show (workspace and repository names, project titles,
// milestone titles, logins, done statuses): every screen, dialog and drop-down that shows them
// draws the literal text as plain text, and nothing crashes.
#include "app.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/network/github_client.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/fake_github.h"
#include "support/screen/screen_harness.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <map>

using namespace kestrune;

namespace {

using Json = nlohmann::ordered_json;

const QString kImage = QStringLiteral("Roadmap <img src=x.png>");
const QString kBold = QStringLiteral("<b>bold</b>");
// Drawn as rich text this would read R&D, so the entity must stay visible as written.
const QString kEntity = QStringLiteral("R&amp;D");
const QString kRightToLeft =
    QString::fromUtf8("\xd8\xae\xd8\xa7\xd8\xb1\xd8\xb7\xd8\xa9 \xd8\xa7\xd9\x84\xd8\xb7\xd8\xb1\xd9\x8a\xd9\x82");
// Without a space, the text offers no word boundary to wrap at.
const QString kLong = QString(2000, QLatin1Char('w'));
// The order matters: seed() numbers its rows by position here, so repo1 and tm1 carry kBold, while
// ws0 and m0 carry kImage.
const QStringList kHostile{kImage, kBold, kEntity, kRightToLeft, kLong};

// Cuts a string to 40 characters for failure messages, so that kLong does not fill the output.
std::string shortly(const QString& text)
{
    return text.left(40).toStdString();
}

// QML that does not load (an unknown type, a property that does not exist) leaves a screen
// without the part that shows the strings: such messages fail the test.
QStringList loadErrors;
QtMessageHandler previousHandler = nullptr;

// Qt takes a plain function as message handler, so the list and the previous handler live outside
// the fixture. Each message is passed on whether or not it was recorded.
void recordLoadErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QRegularExpression loadError(QStringLiteral(
        "is not a type|is not installed|non-existent (attached object|property)|Invalid property assignment"));
    if (message.contains(loadError))
        loadErrors.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Appends the item and then its descendants, parents before children. It follows visual children,
// since an item's QObject parent can be a different object.
void collect(QQuickItem* item, QList<QQuickItem*>& into)
{
    into.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, into);
}

// Starts the whole app on an in-memory secure store and a fake GitHub, then fills its database.
// The token, the login and GitHub's answers are set before the start, while the rows can only
// follow it, because the database is reached through the running app.
class HostileTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadErrors.clear();
        previousHandler = qInstallMessageHandler(recordLoadErrors);
        auto store = std::make_shared<MemorySecureStore>();
        async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("ghp_test")));
        // The signed-in login is itself one of the strings, so the places that show it are tested
        // as well.
        async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), kBold));
        answerGitHub();
        runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
                             githubClientProvider.overrideWithValue(github_.client)},
                            false);
        ASSERT_NE(runtime_->window(), nullptr);
        ui_.attach(runtime_->window());
        // The router is checked for null first because router() dereferences it. Seeding begins
        // only once the app has reached its first location.
        ASSERT_TRUE(ui_.waitUntil([&] { return runtime_->app->router() && router().location() == "/"; }));
        seed();
    }

    void TearDown() override
    {
        // This uses the runtime's database, so it has to come before the reset.
        async::waitFor(runtime_->database->selectRaw("SELECT 1"));
        runtime_.reset();
        // Objects released with deleteLater are destroyed now, while the recorder is still
        // installed, so load errors reported during their destruction count too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(loadErrors.isEmpty()) << loadErrors.join(QLatin1Char('\n')).toStdString();
    }

    // GitHub's side: the user's repositories and projects carry the strings.
    void answerGitHub()
    {
        Json repositories = Json::array();
        Json projects = Json::array();
        // Even positions become private repositories and odd ones public, so both kinds carry
        // strings. toStdString gives UTF-8, the encoding the JSON library expects.
        for (qsizetype i = 0; i < kHostile.size(); ++i) {
            repositories.push_back(Json{{"full_name", ("acme/" + kHostile[i]).toStdString()}, {"private", i % 2 == 0}});
            projects.push_back(Json{{"id", "PV_" + std::to_string(i)}, {"title", kHostile[i].toStdString()}});
        }
        github_.answer("GET /user/repos", repositories);
        github_.answer("GET /user/orgs", Json::array());
        github_.projects("graphql viewer", "viewer", projects);
    }

    // The stored side: one workspace for each string, the first selected, with repositories,
    // milestones, team members and done statuses named by the strings.
    void seed()
    {
        AppDatabase& db = *runtime_->database;
        for (qsizetype i = 0; i < kHostile.size(); ++i) {
            const QString n = QString::number(i);
            // Creation times are one apart, so the workspaces have a definite order, that of
            // kHostile.
            async::waitFor(
                db.insertWorkspace({.id = "ws" + n, .name = kHostile[i], .createdAt = 1'700'000'000'000 + i}));
            async::waitFor(db.insertRepository({.id = "repo" + n,
                                                .workspaceId = QStringLiteral("ws0"),
                                                .githubId = 100 + i,
                                                .name = kHostile[i],
                                                .fullName = "acme/" + kHostile[i],
                                                .url = QStringLiteral("https://github.com/acme/x"),
                                                .defaultBranch = QStringLiteral("main"),
                                                .syncStatus = QStringLiteral("synced")}));
            // The milestones refer to the planning repository pr, which is inserted after the
            // loop. Issue numbers run from 10 to 14, one for each string.
            async::waitFor(db.upsertMilestone({.id = "m" + n,
                                               .planningRepoId = QStringLiteral("pr"),
                                               .issueNumber = 10 + i,
                                               .title = kHostile[i],
                                               .state = QStringLiteral("active"),
                                               .initialMustCount = 0,
                                               .initialMustPoints = 0}));
            async::waitFor(db.upsertTeamMember({.id = "tm" + n,
                                                .workspaceId = QStringLiteral("ws0"),
                                                .githubLogin = kHostile[i],
                                                .defaultFtePerDay = 1.0,
                                                .isActive = true}));
        }
        async::waitFor(db.insertPlanningRepository({.id = QStringLiteral("pr"),
                                                    .workspaceId = QStringLiteral("ws0"),
                                                    .owner = QStringLiteral("acme"),
                                                    .name = QStringLiteral("planning"),
                                                    .fullName = QStringLiteral("acme/planning")}));
        // None of the strings contains a comma, so the joined text keeps the five statuses apart.
        async::waitFor(db.upsertPlanningConfig({.id = QStringLiteral("pc"),
                                                .workspaceId = QStringLiteral("ws0"),
                                                .sprintLengthDays = 10,
                                                .focusFactor = 0.8,
                                                .velocityWindowIterations = 3,
                                                .doneStatuses = kHostile.join(QLatin1Char(','))}));
        // The workspace is selected last, so its rows are already stored when the screens react to
        // the selection.
        runtime_->container->notifier(selectedWorkspaceIdProvider)->set(QStringLiteral("ws0"));
    }

    // Valid only after SetUp has seen a router, and until TearDown resets the runtime.
    routing::Router& router() { return *runtime_->app->router(); }

    // Every text and text-edit item in the window now.
    QList<QQuickItem*> textItems() const
    {
        // The list is gathered anew on each call; the pointers should not be kept across a wait,
        // during which screens can be replaced and their items destroyed.
        QList<QQuickItem*> items;
        collect(runtime_->window()->contentItem(), items);
        QList<QQuickItem*> texts;
        // inherits also accepts derived types, so Label and TextArea from Qt Quick Controls are
        // included. Single-line input fields are not, as they have no textFormat.
        for (QQuickItem* item : items)
            if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
                texts << item;
        return texts;
    }

    // Waits until each of `wanted` is shown by some text item of the window (popups included),
    // then expects every text item that holds one of the strings to draw it as plain text.
    void expectShownPlain(const char* where, const QStringList& wanted)
    {
        SCOPED_TRACE(where);
        std::map<QString, bool> shown;
        // Each pass starts from an empty map, so after the wait it describes the last look only. A
        // string counts as shown when at least one visible item contains it, also inside longer
        // text such as acme/<b>bold</b>.
        const auto look = [&] {
            shown.clear();
            for (QQuickItem* item : textItems()) {
                const QString text = item->property("text").toString();
                for (const QString& hostile : kHostile) {
                    if (text.contains(hostile))
                        shown[hostile] = shown[hostile] || item->isVisible();
                }
            }
            for (const QString& want : wanted)
                if (!shown[want])
                    return false;
            return true;
        };
        const bool allShown = ui_.waitUntil(look);
        for (const QString& want : wanted)
            EXPECT_TRUE(shown[want]) << "not shown: " << shortly(want);
        // The missing strings have been reported by now, and the format check needs a screen that
        // has finished appearing.
        if (!allShown)
            return;
        // This pass covers all of kHostile and hidden items too, not just the wanted strings. A
        // call with an empty list therefore still checks the format of whatever the window holds.
        for (QQuickItem* item : textItems()) {
            const QString text = item->property("text").toString();
            for (const QString& hostile : kHostile) {
                if (text.contains(hostile)) {
                    // Text.PlainText is 0 for both item types.
                    EXPECT_EQ(item->property("textFormat").toInt(), 0)
                        << item->metaObject()->className() << " '" << item->objectName().toStdString() << "' draws '"
                        << shortly(text) << "' as rich text";
                }
            }
        }
    }

    // Opens the drop-down `objectName` and waits until its list is laid out.
    void openDropDown(const QString& objectName)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        QQuickItem* box = ui_.find(objectName);
        ASSERT_NE(box, nullptr) << objectName.toStdString();
        auto* popup = box->property("popup").value<QObject*>();
        ASSERT_NE(popup, nullptr);
        QMetaObject::invokeMethod(popup, "open");
        // A popup reports opened only once its enter transition is over, which is later than its
        // becoming visible.
        ASSERT_TRUE(ui_.waitUntil([&] { return popup->property("opened").toBool(); }));
    }

    void closePopupsAndGo(const QString& location)
    {
        // Escape closes an open popup, and the events are processed before navigating so that the
        // key's effects come first.
        QTest::keyClick(runtime_->window(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        router().go(location);
    }

    // Members are destroyed in reverse order, so the data folder and the fake GitHub outlive the
    // runtime that uses them.
    test::TempDataFolder dataFolder_;
    test::FakeGitHub github_{test::GraphQlKeys::projectOwners};
    std::unique_ptr<AppRuntime> runtime_;
    test::ScreenHarness ui_;
};

// Walks through the screens in one app run, so each step starts from the state the previous one
// left. The wanted strings are those a screen must show; the others are still checked for plain
// text if they appear.
TEST_F(HostileTextTest, EveryScreenDialogAndDropDownDrawsTheLiteralText)
{
    // The cockpit: the workspace's name and its repositories.
    expectShownPlain("cockpit", {kImage, kBold, kEntity, kRightToLeft});

    router().go("/repository/repo1");
    expectShownPlain("repository detail", {kBold});

    router().go("/planning");
    expectShownPlain("milestone list", {kImage, kBold, kEntity});

    router().go("/planning/milestone/m0");
    expectShownPlain("milestone detail", {kImage});

    // Planning set-up: the user's repositories, and the project drop-down opened.
    router().go("/planning/setup");
    expectShownPlain("planning set-up repositories", {kImage, kBold, kEntity, kRightToLeft});
    // The drop-down can appear later than the repositories, and openDropDown looks for it only
    // once.
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("planningSetup.project"); }));
    openDropDown("planningSetup.project");
    expectShownPlain("planning set-up project drop-down", kHostile);

    // Capacity: the team's logins, the delete confirmation and the done statuses.
    closePopupsAndGo("/planning/capacity/ws0");
    expectShownPlain("team tab", {kImage, kBold, kEntity, kRightToLeft, kLong});
    ui_.click("capacity.member1.delete");
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("capacity.deleteDialog.text"); }));
    // The team list behind the dialog shows the same login, so the window-wide check alone could
    // pass without the dialog; this one reads the dialog's own text.
    EXPECT_TRUE(ui_.text("capacity.deleteDialog.text").contains(kBold));
    expectShownPlain("delete confirmation", {kBold});
    ui_.click("capacity.deleteDialog.cancel");
    ui_.click("capacity.member0.edit");
    // No string is required here, so the wait ends at its first look and only the text format is
    // checked.
    expectShownPlain("member dialog", {});
    QTest::keyClick(runtime_->window(), Qt::Key_Escape);
    ui_.click("capacity.segment2");
    expectShownPlain("configuration tab", kHostile);

    // Settings: the workspace switcher and the signed-in login.
    closePopupsAndGo("/settings");
    // The five workspace names supply all the strings; the login adds a second place for kBold.
    expectShownPlain("settings", kHostile);
}

}  // namespace
