// The file in trouble: another program's lock (waited for, then reported plainly), an opening
// tried again after it failed, a damaged file moved aside with its bytes kept, some other
// program's database refused untouched, writes gathered into one transaction, and a data folder
// that takes no writes told by the system's reason.
#include "db_fixtures.h"
#include "support/held_lock.h"
#include "support/temp_documents.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Catches any standard exception, so it also covers failures that are not a DatabaseError. An
// empty text means that the task succeeded; its result is dropped.
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Brings the opening of the file to a result: the constructor returns without reporting trouble,
// and a failed opening shows as the failure of a statement.
QCoro::Task<> firstStatement(AppDatabase& db)
{
    co_await db.selectRaw("SELECT 1");
}

// Reduces the problem to its kind for a direct comparison. Without a problem the result is empty
// and equals no kind.
std::optional<DatabaseProblem::Kind> problemKind(const AppDatabase& db)
{
    const std::optional<DatabaseProblem> problem = db.problem();
    return problem ? std::optional(problem->kind) : std::nullopt;
}

}  // namespace

TEST(FileProblems, AStatementWaitsForALockThatAnotherConnectionHoldsBriefly)
{
    TempDocuments docs;
    AppDatabase db;
    // The file must be open before the lock is taken, or the opening itself would meet the lock
    // instead of the insert.
    run(firstStatement(db));
    HeldLock lock(docs.filePath("kestrune.sqlite"), "BEGIN IMMEDIATE");
    // The release runs on this thread's event loop, which keeps turning while the insert waits on
    // the worker. The lock therefore ends about 150 ms into the wait.
    QTimer::singleShot(150, [&] { lock.release(); });
    // Without waiting for the lock the insert would fail at once with "database is locked".
    run(db.insertWorkspace(workspaceRow("w1")));
    EXPECT_TRUE(run(db.getWorkspaceById("w1")).has_value());
}

TEST(FileProblems, ALockHeldLongerThanTheWaitFailsTheStatementWithAPlainReason)
{
    TempDocuments docs;
    // Shortens the wait to 50 ms. The lock is held until after the failure, so the insert is
    // certain to run out of time.
    const BusyTimeout shortWait(std::chrono::milliseconds(50));
    AppDatabase db;
    run(firstStatement(db));
    HeldLock lock(docs.filePath("kestrune.sqlite"), "BEGIN IMMEDIATE");
    EXPECT_EQ(failureText(db.insertWorkspace(workspaceRow("w1"))), "The database is busy: another program is using it");
    // A lock after the opening is the statement's trouble, not the file's.
    EXPECT_FALSE(db.problem().has_value());
    lock.release();
    // The same insert now succeeds, so the connection is still usable and the failed attempt left
    // no row "w1", which would have clashed with this one.
    run(db.insertWorkspace(workspaceRow("w1")));
}

TEST(FileProblems, RetryOpensTheFileOnceTheLockThatMadeTheOpeningFailIsReleased)
{
    TempDocuments docs;
    const BusyTimeout shortWait(std::chrono::milliseconds(50));
    // Taken before the database object exists, so the opening is what fails. EXCLUSIVE also keeps
    // readers out of a file that isn't in write-ahead mode, where IMMEDIATE would still let them
    // in.
    HeldLock lock(docs.filePath("kestrune.sqlite"), "BEGIN EXCLUSIVE");
    AppDatabase db;
    EXPECT_TRUE(failureText(firstStatement(db)).contains("another program is using it"));
    ASSERT_EQ(problemKind(db), DatabaseProblem::Kind::busy);
    EXPECT_EQ(db.problem()->path, docs.filePath("kestrune.sqlite"));

    // Without a retry the failed opening stands, also once the lock is gone.
    lock.release();
    EXPECT_FALSE(failureText(firstStatement(db)).isEmpty());

    run(db.reopen());
    EXPECT_FALSE(db.problem().has_value());
    run(db.insertWorkspace(workspaceRow("w1")));
    // A freshly created file carries user_version 8, so the retry went through the whole set-up
    // and didn't merely connect.
    EXPECT_EQ(userVersionOf(docs.filePath("kestrune.sqlite")), 8);
}

TEST(FileProblems, RetryAfterAMissingFolderFindsTheFolderThatAppeared)
{
    TempDocuments docs;
    // Takes the documents folder away. The override is set again further down, and `reopen` must
    // look the folder up anew instead of keeping the first answer.
    paths::overrideDocumentsDirectory(std::nullopt);
    AppDatabase db;
    EXPECT_EQ(failureText(firstStatement(db)), "Unable to get application documents directory");
    EXPECT_EQ(problemKind(db), DatabaseProblem::Kind::missingFolder);
    paths::overrideDocumentsDirectory(docs.path());
    run(db.reopen());
    EXPECT_TRUE(QFileInfo::exists(docs.filePath("kestrune.sqlite")));
}

TEST(FileProblems, ADamagedFileIsMovedAsideWithItsBytesAndAFreshOneTakesItsPlace)
{
    TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    // The 36 bytes repeated 200 times make 7200, far more than the 100-byte header at the start of
    // an SQLite file, so the content is what gets it refused, not its size.
    const QByteArray garbage = QByteArray("not a database, but someone's bytes ").repeated(200);
    const QByteArray journal = QByteArray("the write-ahead part ").repeated(10);
    for (const auto& [file, bytes] : {std::pair{path, garbage}, std::pair{path + "-wal", journal}}) {
        // Closed at the end of each round, which puts the bytes on disk before the database looks
        // at them.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    AppDatabase db;
    Recorder<std::optional<DatabaseProblem>> problems(db.watchProblem());
    EXPECT_FALSE(failureText(firstStatement(db)).isEmpty());
    ASSERT_TRUE(problems.waitFor(2));
    ASSERT_TRUE(problems.lastData().has_value());
    EXPECT_EQ(problems.lastData()->kind, DatabaseProblem::Kind::damaged);
    EXPECT_EQ(problems.lastData()->path, path);
    // Refused, never overwritten.
    EXPECT_EQ(fileBytes(path), garbage);
    EXPECT_EQ(fileBytes(path + "-wal"), journal);

    Recorder<std::vector<Workspace>> workspaces(db.watchAllWorkspaces());
    // An error event counts as an event too. The watch begins while the file is refused, gets the
    // error, and stays subscribed for the recovery below.
    ASSERT_TRUE(workspaces.waitFor(1));
    EXPECT_FALSE(workspaces.events().back().error.isEmpty());

    const QString moved = run(db.moveAsideAndReopen());
    EXPECT_EQ(QFileInfo(moved).dir(), QFileInfo(path).dir());
    EXPECT_TRUE(QFileInfo(moved).fileName().startsWith("kestrune-")) << moved.toStdString();
    EXPECT_TRUE(moved.endsWith(".sqlite"));
    EXPECT_EQ(fileBytes(moved), garbage);
    // SQLite finds a write-ahead file by the database's name plus "-wal", so it has to move under
    // the matching new name. Left behind, it would lie beside the fresh database.
    EXPECT_EQ(fileBytes(moved + "-wal"), journal) << QDir(docs.path()).entryList(QDir::Files).join(", ").toStdString();
    EXPECT_FALSE(db.problem().has_value());
    EXPECT_EQ(userVersionOf(path), 8);
    // The watch that failed runs again on the fresh file.
    ASSERT_TRUE(workspaces.waitFor(2));
    EXPECT_TRUE(workspaces.events().back().error.isEmpty());
    run(db.insertWorkspace(workspaceRow("w1")));

    // A second move the same second does not overwrite the first.
    const QString again = run(db.moveAsideAndReopen());
    EXPECT_NE(again, moved);
    EXPECT_EQ(fileBytes(moved), garbage);
}

TEST(FileProblems, SomeOtherProgramsDatabaseIsRefusedWithItsBytesUnchanged)
{
    struct Case {
        const char* what;
        const char* sql;
    };
    // The second case has one of our table names with other columns, so a matching name is not
    // enough to accept a file. None of them sets user_version, which stays 0.
    const Case cases[] = {
        {"a table that is not ours", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"},
        {"a table named like ours in another shape", "CREATE TABLE workspaces (id INTEGER PRIMARY KEY, text TEXT)"},
        {"a view", "CREATE VIEW recent AS SELECT 1 AS x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDocuments docs;
        const QString path = docs.filePath("kestrune.sqlite");
        execSql(path, QString::fromLatin1(c.sql));
        // The journal mode is part of the file's header, so even a switch to write-ahead mode
        // would change these bytes. The refusal has to come before such a step.
        const QByteArray before = fileBytes(path);
        {
            // Lives in its own block so that it is destroyed before the bytes are compared, which
            // includes whatever closing the file might write.
            AppDatabase db;
            const QString error = failureText(firstStatement(db));
            EXPECT_TRUE(error.contains("did not make")) << error.toStdString();
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_EQ(problemKind(db), DatabaseProblem::Kind::notOurs);
            // Not taken over by a later write either.
            EXPECT_FALSE(failureText(db.insertWorkspace(workspaceRow("demo-w"))).isEmpty());
        }
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_EQ(userVersionOf(path), 0);
    }
}

TEST(FileProblems, ANewerVersionIsReportedAsSuch)
{
    TempDocuments docs;
    // 12 is above the 8 that a fresh file gets. The file has no tables, so the number alone
    // decides the kind of problem.
    execSql(docs.filePath("kestrune.sqlite"), "PRAGMA user_version = 12");
    AppDatabase db;
    EXPECT_FALSE(failureText(firstStatement(db)).isEmpty());
    EXPECT_EQ(problemKind(db), DatabaseProblem::Kind::newerVersion);
}

TEST(WriteBatches, AllLandInOneTransactionOrNoneAndTheWriteAheadFileIsEmptiedAfter)
{
    TempDocuments docs;
    AppDatabase db;
    run(db.insertWorkspace(workspaceRow("w0")));
    Recorder<std::vector<Workspace>> watched(db.watchAllWorkspaces());
    ASSERT_TRUE(watched.waitFor(1));

    WriteBatch failing;
    failing.raw("DELETE FROM workspaces");
    failing.insert(db.workspaces(), workspaceRow("w1"));
    failing.insert(db.workspaces(), workspaceRow("w1"));  // the same key again
    EXPECT_TRUE(failureText(db.runWrites(std::move(failing))).contains("UNIQUE"));
    // The delete had already removed "w0" when the second "w1" broke the key. Finding "w0" alone
    // shows that the delete and the first insert were both undone.
    EXPECT_EQ(fieldOf(run(db.getAllWorkspaces()), &Workspace::id), QStringList{"w0"});

    WriteBatch writes;
    writes.raw("DELETE FROM workspaces");
    for (int i = 0; i < 2000; ++i)
        writes.upsert(db.workspaces(), workspaceRow(QString::number(i), QString(200, QLatin1Char('x'))));
    run(db.runWrites(std::move(writes)));
    EXPECT_EQ(run(db.getAllWorkspaces()).size(), 2000u);
    // The watch is told once, after the commit.
    ASSERT_TRUE(watched.waitFor(2));
    // The second event already has all 2000 rows: neither the failed batch nor a half-done state
    // was delivered before it.
    EXPECT_EQ(watched.lastData().size(), 2000u);
    // The names alone come to 400,000 characters, which pass through the write-ahead file, so a
    // size of 0 means that it was emptied after the commit. QFileInfo also gives 0 for a file that
    // doesn't exist.
    EXPECT_EQ(QFileInfo(docs.filePath("kestrune.sqlite-wal")).size(), 0);
}

TEST(FileProblems, AFolderThatTakesNoWritesIsToldByTheSystemsReason)
{
    using Kind = DatabaseProblem::Kind;
    const struct {
        int error;
        Kind kind;
    } cases[] = {
        {EROFS, Kind::folderReadOnly}, {EACCES, Kind::folderReadOnly}, {EPERM, Kind::folderReadOnly},
        {ENOSPC, Kind::folderFull},    {EDQUOT, Kind::folderFull},     {EIO, Kind::folderUnwritable},
    };
    for (const auto& c : cases) {
        // Built from a path and an error number, so no folder has to be made read-only or full.
        // EIO stands for an error with no kind of its own and gives the general one.
        const DatabaseProblem problem = DatabaseProblem::ofFolder("/data/Kestrune", c.error);
        EXPECT_EQ(problem.kind, c.kind) << c.error;
        EXPECT_EQ(problem.path, "/data/Kestrune");
        // The expected text comes from the same system call for the same number, so the check
        // doesn't depend on the wording or language of the machine.
        EXPECT_EQ(problem.detail, QString::fromLocal8Bit(std::strerror(c.error)));
    }
}
