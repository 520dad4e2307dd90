// The demo mode state: the existence check, generation with its loading and error states, the
// state's copy rules and the demo workspace test.
#include "demo_test_support.h"

#include "core/database/database_provider.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/presentation/demo_provider.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Holds copies of the three values a DemoState exposes, so a whole state can be checked with one
// comparison and a sequence of states with one vector comparison. The defaulted equality covers
// the error text as well as the flags.
struct Snapshot {
    bool isLoading;
    bool hasDemoData;
    std::optional<QString> error;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const DemoState& s)
{
    return {s.isLoading(), s.hasDemoData(), s.error()};
}

// GoogleTest finds this overload by argument lookup and uses it in failure messages, so a mismatch
// shows readable fields instead of raw bytes.
void PrintTo(const Snapshot& s, std::ostream* os)
{
    *os << "{loading " << s.isLoading << ", data " << s.hasDemoData << ", error "
        << (s.error ? s.error->toStdString() : std::string("none")) << "}";
}

// The database worker runs statements one after another and hands results back in order, so once
// a later statement has come back the notifier's existence check has come back too.
void settle(AppDatabase& database)
{
    // A failing statement throws out of the wait. The test without a data folder relies on that.
    async::waitFor(database.selectRaw("SELECT 1"));
}

// Members are destroyed in reverse order, so the subscription goes first, before the vector its
// callback writes to and the container it listens on.
struct DemoContainer {
    std::shared_ptr<AppDatabase> database;
    ProviderContainer container;
    std::vector<Snapshot> published;
    Subscription subscription;

    explicit DemoContainer(std::shared_ptr<AppDatabase> db)
        : database(db), container({databaseProvider.overrideWithValue(db)})
    {
        // The callback captures this, so the object must stay at its address while the
        // subscription lives.
        subscription =
            container.listen(demoProvider, [this](const DemoState& state) { published.push_back(snapshot(state)); });
    }
    Snapshot now() { return snapshot(container.read(demoProvider)); }
    void generate() { async::waitFor(container.notifier(demoProvider)->generateDemoData()); }
};

}  // namespace

TEST(DemoState, CopiesKeepFlagsAndClearTheErrorUnlessGiven)
{
    // The starting state has a true flag and an error, so a copy with no changes must give {false,
    // true, none}: the flags survive and "boom" is dropped.
    const DemoState failed(false, true, QString("boom"));
    const struct {
        const char* what;
        DemoState::Changes changes;
        Snapshot expected;
    } cases[] = {
        {"nothing given", {}, {false, true, std::nullopt}},
        {"loading", {.isLoading = true}, {true, true, std::nullopt}},
        {"no data", {.hasDemoData = false}, {false, false, std::nullopt}},
        {"a new error", {.error = QString("again")}, {false, true, QString("again")}},
        {"everything", {.isLoading = true, .hasDemoData = false, .error = QString("x")}, {true, false, QString("x")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshot(failed.copyWith(c.changes)), c.expected) << c.what;
    EXPECT_EQ(snapshot(DemoState()), (Snapshot{false, false, std::nullopt}));
}

TEST(DemoState, OnlyTheExactIdIsTheDemoWorkspace)
{
    // The near misses cover a longer id, a shorter one, a different case, an empty string and no
    // id at all.
    const struct {
        std::optional<QString> id;
        bool expected;
    } cases[] = {{QString("demo-workspace-raviridaz"), true},
                 {QString("demo-workspace-raviridaz-2"), false},
                 {QString("demo-workspace"), false},
                 {QString("demo-planning-repo"), false},
                 {QString("Demo-workspace-raviridaz"), false},
                 {QString(""), false},
                 {std::nullopt, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isDemoWorkspace(c.id), c.expected) << (c.id ? c.id->toStdString() : "absent");
}

TEST(DemoNotifier, TheExistenceCheckSettlesOnWhatIsStored)
{
    // Declared before the database, so it is destroyed after it.
    TempDataFolder dataFolder;
    FixedClock clock(demoNow());
    auto database = std::make_shared<AppDatabase>();
    {
        DemoContainer empty(database);
        // Nothing has been waited for yet, so this is still the initial state and not an answer
        // from the database.
        EXPECT_EQ(empty.now(), (Snapshot{false, false, std::nullopt}));
        settle(*database);
        EXPECT_EQ(empty.now(), (Snapshot{false, false, std::nullopt}));
        // The states before and after the check are equal, so those two comparisons alone cannot
        // show that anything was published.
        EXPECT_FALSE(empty.published.empty());
    }
    DemoDataGenerator generator(*database);
    async::waitFor(generator.generateAll());
    // The generator wrote to the database without going through a notifier, so this new container
    // can learn about the data only from its own existence check.
    DemoContainer filled(database);
    EXPECT_EQ(filled.now(), (Snapshot{false, false, std::nullopt}));
    settle(*database);
    EXPECT_EQ(filled.now(), (Snapshot{false, true, std::nullopt}));
}

TEST(DemoNotifier, GenerationShowsLoadingThenTheDemoData)
{
    TempDataFolder dataFolder;
    FixedClock clock(demoNow());
    auto database = std::make_shared<AppDatabase>();
    DemoContainer demo(database);
    // Waiting for the existence check before clearing keeps its result out of the list compared
    // below.
    settle(*database);
    demo.published.clear();

    demo.generate();
    // Comparing the whole vector fixes the number and order of states too: one loading state with
    // the old data flag, then one finished state.
    EXPECT_EQ(demo.published, (std::vector<Snapshot>{{true, false, std::nullopt}, {false, true, std::nullopt}}));
    // Asks the database itself, so the flag in the state is backed by stored rows.
    EXPECT_TRUE(async::waitFor(DemoDataGenerator::hasDemoData(*database)));
}

TEST(DemoNotifier, AFailedGenerationShowsItsErrorAndTheNextOneClearsIt)
{
    TempDataFolder dataFolder;
    FixedClock clock(demoNow());
    auto database = std::make_shared<AppDatabase>();
    DemoContainer demo(database);
    demo.generate();
    ASSERT_EQ(demo.now(), (Snapshot{false, true, std::nullopt}));

    // ABORT makes each insert into this table fail with the given text, which gives the test a
    // known message to look for.
    async::waitFor(database->runRaw("CREATE TRIGGER refuse_risk BEFORE INSERT ON slippage_risks "
                                    "BEGIN SELECT RAISE(ABORT, 'risks are off'); END"));
    demo.published.clear();
    demo.generate();  // completes normally although the generation failed
    // Stops the test here on a wrong count, because the next lines index both entries.
    ASSERT_EQ(demo.published.size(), 2u);
    EXPECT_EQ(demo.published[0], (Snapshot{true, true, std::nullopt}));
    const Snapshot failed = demo.published[1];
    EXPECT_FALSE(failed.isLoading);
    EXPECT_TRUE(failed.hasDemoData);  // kept from before
    ASSERT_TRUE(failed.error);
    // Compares only the beginning, so the database layer may append details after the trigger's
    // message.
    EXPECT_TRUE(failed.error->startsWith("Failed to generate demo data: risks are off")) << failed.error->toStdString();

    async::waitFor(database->runRaw("DROP TRIGGER refuse_risk"));
    demo.generate();
    EXPECT_EQ(demo.now(), (Snapshot{false, true, std::nullopt}));
}

TEST(DemoNotifier, WithoutADataFolderTheCheckKeepsTheStateAndGenerationReportsTheError)
{
    FixedClock clock(demoNow());
    // With no data directory available the database cannot be opened, so both the check and the
    // generation fail.
    paths::overrideDataDirectory(std::nullopt);
    // Capturing starts before the container exists, so the message from its existence check is not
    // missed.
    LogCapture log;
    {
        auto database = std::make_shared<AppDatabase>();
        DemoContainer demo(database);
        EXPECT_THROW(settle(*database), DatabaseError);
        EXPECT_EQ(demo.now(), (Snapshot{false, false, std::nullopt}));
        EXPECT_TRUE(log.anyContains("Demo data check failed: Unable to get application documents directory"));

        demo.generate();
        EXPECT_EQ(demo.now(),
                  (Snapshot{false, false,
                            QString("Failed to generate demo data: Unable to get application documents directory")}));
    }
    // The override outlives this test's objects and must be cleared by hand for later tests. The
    // checks above use EXPECT, which does not return early and skip this line.
    paths::clearDataDirectoryOverride();
}

TEST(DemoNotifier, ACallWhileAGenerationRunsWaitsForItInsteadOfRunningBesideIt)
{
    TempDataFolder dataFolder;
    FixedClock clock(demoNow());
    auto database = std::make_shared<AppDatabase>();
    DemoContainer demo(database);
    settle(*database);
    LogCapture log;

    auto notifier = demo.container.notifier(demoProvider);
    // A QCoro task starts running when it is called, so the second call arrives while the first is
    // still under way.
    auto first = notifier->generateDemoData();
    auto second = notifier->generateDemoData();
    // The tasks are passed as parameters, which the coroutine frame owns, and not as captures,
    // which live in the lambda object.
    async::waitFor([](QCoro::Task<> a, QCoro::Task<> b) -> QCoro::Task<> {
        co_await std::move(a);
        co_await std::move(b);
    }(std::move(first), std::move(second)));

    // Two calls but one start line and one completion line: the second call did not run a
    // generation of its own.
    EXPECT_EQ(log.lines().count("Generating demo data..."), 1);
    EXPECT_EQ(log.lines().count("Demo data generation complete!"), 1);
    EXPECT_EQ(demo.now(), (Snapshot{false, true, std::nullopt}));
    EXPECT_EQ(async::waitFor(database->selectRaw("SELECT COUNT(*) AS n FROM issue_references")).at(0).values().at(0),
              SqlValue(qint64(35)));
}

namespace {

// A new account's home: neither Documents nor .local/share, no XDG_DATA_HOME, and Qt's standard
// locations as the application sees them (not the test mode's). Everything comes back afterwards.
class FreshHome {
public:
    // The initializers save the old environment before the body changes it.
    FreshHome()
        : oldHome_(qgetenv("HOME")),
          oldDataHome_(qgetenv("XDG_DATA_HOME")),
          hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        // Test mode would redirect the standard locations to a separate folder instead of the
        // application's usual one.
        QStandardPaths::setTestModeEnabled(false);
        paths::clearDataDirectoryOverride();
    }
    // The body runs before the members are destroyed, so HOME points back to the old folder before
    // the temporary one is removed.
    ~FreshHome()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", oldHome_);
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", oldDataHome_);
    }
    QString path() const { return home_.path(); }

private:
    QTemporaryDir home_;
    QByteArray oldHome_;
    QByteArray oldDataHome_;
    // qgetenv returns an empty value for both an unset and an empty variable, so this flag is
    // needed to restore the right one.
    bool hadDataHome_;
};

// Follows symbolic links and returns 0 when the path cannot be examined, so a missing folder fails
// a comparison with 0700.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits: a directory's 040700 becomes 0700.
    return info.st_mode & 07777;
}

}  // namespace

TEST(DemoNotifier, OnAFreshAccountTheDemoStartsInAnOwnerOnlyDataFolder)
{
    FreshHome home;
    ASSERT_FALSE(QFileInfo::exists(home.path() + "/Documents"));
    ASSERT_FALSE(QFileInfo::exists(home.path() + "/.local/share"));
    FixedClock clock(demoNow());
    {
        // The inner scope releases the container and the database before the files are examined.
        auto database = std::make_shared<AppDatabase>();
        DemoContainer demo(database);
        demo.generate();
        EXPECT_EQ(demo.now(), (Snapshot{false, true, std::nullopt}));
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(folder.startsWith(home.path() + "/.local/share/")) << folder.toStdString();
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    // The parent folder had to be created too, and must be just as closed.
    EXPECT_EQ(modeOf(home.path() + "/.local"), mode_t(0700));
    EXPECT_TRUE(QFileInfo(folder + "/kestrune.sqlite").isFile());
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/Documents"));

    // A folder that is already there keeps what its owner chose.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup));
    // Asks for the folder again now that it exists. The mode must stay 0750, read, write and enter
    // for the owner and read and enter for the group, and not go back to 0700.
    EXPECT_EQ(paths::dataDirectory(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0750));
}
