// The file's journaling: written ahead with NORMAL sync, no copy of a cleared credential left in
// the database file or the write-ahead file, and a writer killed mid-batch leaves whole batches
// only and a file that passes SQLite's integrity check.
#include "db_fixtures.h"
#include "support/temp_data_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const char* const kChildFolder = "KESTRUNE_JOURNAL_CHILD_FOLDER";
constexpr int kBatchRows = 1000;

SqlValue pragma(AppDatabase& db, const char* name)
{
    const auto rows = run(db.selectRaw(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))));
    return rows.empty() || rows[0].values().empty() ? SqlValue{} : rows[0].values().at(0);
}

ProductboardConfigsCompanion productboardConfig(const QString& token)
{
    return {.id = QStringLiteral("pb-1"), .workspaceId = QStringLiteral("w1"), .apiToken = token};
}

}  // namespace

TEST(Journal, TheFileIsWrittenAheadWithNormalSyncAndClearsDeletedContent)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    EXPECT_EQ(pragma(db, "journal_mode"), SqlValue(QStringLiteral("wal")));
    EXPECT_EQ(pragma(db, "synchronous"), SqlValue(qint64(1)));  // NORMAL
    EXPECT_EQ(pragma(db, "secure_delete"), SqlValue(qint64(1)));
}

TEST(Journal, AClearedCredentialLeavesNoCopyInAnyFile)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    const QByteArray token = "pb-legacy-token-5f2c9e71a0d84b6c";
    const QStringList files = {dataFolder.filePath("kestrune.sqlite"), dataFolder.filePath("kestrune.sqlite-wal"),
                               dataFolder.filePath("kestrune.sqlite-shm")};
    const auto holdsToken = [&] {
        for (const QString& file : files)
            if (fileBytes(file).contains(token))
                return true;
        return false;
    };

    run(db.upsertProductboardConfig(productboardConfig(QString::fromLatin1(token))));
    // Other writes come and go through the write-ahead file meanwhile.
    run(db.insertWorkspace(workspaceRow("w1")));
    ASSERT_TRUE(holdsToken());  // the search sees a stored token

    // The token moves to the keychain: the row is written back with the empty text.
    run(db.upsertProductboardConfig(productboardConfig(QString())));
    EXPECT_FALSE(holdsToken());

    // The same after a whole-row update, and after clearing every table.
    run(db.upsertProductboardConfig(productboardConfig(QString::fromLatin1(token))));
    ASSERT_TRUE(holdsToken());
    ASSERT_TRUE(run(db.updateRow(db.productboardConfigs(), productboardConfig(QString()))));
    EXPECT_FALSE(holdsToken());
    run(db.upsertProductboardConfig(productboardConfig(QString::fromLatin1(token))));
    run(db.clearAllData());
    EXPECT_FALSE(holdsToken());
}

// Run in a child process by the test below: writes batches of 1000 commit rows, one batch per
// repository id, for as long as it lives, and says on stdout after each commit how many are in.
TEST(Journal, DISABLED_WritesBatchesUntilKilled)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "only run by AWriterKilledMidBatchLeavesWholeBatchesAndAnIntactFile";
    paths::overrideDataDirectory(folder);
    AppDatabase db;
    for (int batch = 0;; ++batch) {
        std::vector<CommitsCompanion> rows;
        rows.reserve(kBatchRows);
        const QString repository = QStringLiteral("batch-%1").arg(batch);
        for (int i = 0; i < kBatchRows; ++i)
            rows.push_back(commitRow(repository + QStringLiteral("-%1").arg(i), repository, i));
        run(db.insertCommits(std::move(rows)));
        std::printf("committed %d\n", batch + 1);
        std::fflush(stdout);
    }
}

TEST(Journal, AWriterKilledMidBatchLeavesWholeBatchesAndAnIntactFile)
{
    TempDataFolder dataFolder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QStringLiteral("GTEST_")))
            environment.remove(name);
    environment.insert(QString::fromLatin1(kChildFolder), dataFolder.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Journal.DISABLED_WritesBatchesUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());

    // Killed while it writes: it never stops between batches of its own accord.
    int committed = 0;
    QByteArray output;
    while (committed < 5) {
        ASSERT_TRUE(child.waitForReadyRead(60'000)) << output.toStdString();
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("committed "))
                committed = std::max(committed, line.mid(10).toInt());
    }
    child.kill();  // SIGKILL: no destructor, no close, no checkpoint
    ASSERT_TRUE(child.waitForFinished(60'000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    AppDatabase db;
    const auto check = run(db.selectRaw(QStringLiteral("PRAGMA integrity_check")));
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].values().at(0), SqlValue(QStringLiteral("ok")));

    const auto counts =
        run(db.selectRaw(QStringLiteral("SELECT repository_id, count(*) FROM commits GROUP BY repository_id")));
    // Every batch reported committed is there, and no batch is there in part.
    EXPECT_GE(counts.size(), static_cast<std::size_t>(committed));
    for (const SqlRow& row : counts)
        EXPECT_EQ(row.values().at(1), SqlValue(qint64(kBatchRows)))
            << std::get<QString>(row.values().at(0)).toStdString();
}
