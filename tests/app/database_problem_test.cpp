// The window when the database file cannot be used: a cover that names the file and says why in
// plain words, Retry that opens it again once the cause is gone, and the move aside that keeps the
// old file's bytes beside a new, empty database.
#include "app.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "features/storage/presentation/database_problem_texts.h"
#include "features/storage/presentation/database_problem_view_model.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/message_bar.h"
#include "support/held_lock.h"
#include "support/screen/screen_harness.h"
#include "support/small_disk.h"
#include "support/temp_documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DatabaseProblemTest : public ::testing::Test {
protected:
    void start()
    {
        auto store = std::make_shared<MemorySecureStore>();
        async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), "ghp_test"));
        runtime_ = startApp({secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store))}, false);
        ASSERT_NE(runtime_->window(), nullptr);
        ui_.attach(runtime_->window());
    }
    void TearDown() override
    {
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    test::TempDocuments documents_;
    std::unique_ptr<AppRuntime> runtime_;
    test::ScreenHarness ui_;
};

TEST_F(DatabaseProblemTest, ADamagedFileIsDescribedAndMovedAsideWithItsBytesKept)
{
    const QString path = documents_.filePath("kestrune.sqlite");
    const QByteArray garbage = QByteArray("someone's notes, not a database\n").repeated(100);
    write(path, garbage);
    start();

    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("databaseProblem"); }));
    EXPECT_EQ(ui_.text("databaseProblem.title"), "The database file is damaged");
    const QString message = ui_.text("databaseProblem.message");
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_EQ(ui_.find("databaseProblem.message")->property("textFormat").toInt(), int(Qt::PlainText));
    // No word of the engine's in the message; its own words stand below, in full.
    EXPECT_FALSE(message.contains("code 26"));
    EXPECT_TRUE(ui_.text("databaseProblem.detail").contains("not a database"));
    EXPECT_TRUE(ui_.isShown("databaseProblem.retry"));
    ASSERT_TRUE(ui_.isShown("databaseProblem.moveAside"));
    EXPECT_EQ(ui_.text("databaseProblem.moveAside"), "Move it aside and start fresh");

    // Retry cannot mend it, and says so; the file stays as it was.
    ui_.click("databaseProblem.retry");
    ASSERT_TRUE(ui_.waitUntil([&] { return !runtime_->databaseProblem->errorText().isEmpty(); }));
    EXPECT_TRUE(ui_.isShown("databaseProblem"));
    EXPECT_EQ(bytesOf(path), garbage);

    ui_.click("databaseProblem.moveAside");
    ASSERT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("databaseProblem"); }));
    const QStringList moved = QDir(documents_.path()).entryList({"kestrune-*.sqlite"}, QDir::Files);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(bytesOf(documents_.filePath(moved.first())), garbage);
    EXPECT_TRUE(ui_.waitUntil([&] { return runtime_->messages->text().contains(moved.first()); }))
        << runtime_->messages->text().toStdString();
    // The cockpit comes up over the new, empty database.
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("cockpit.welcome"); }));
}

TEST_F(DatabaseProblemTest, ALockAtTheStartIsToldAndRetryOpensOnceItIsGone)
{
    const test::BusyTimeout shortWait(std::chrono::milliseconds(50));
    const QString path = documents_.filePath("kestrune.sqlite");
    test::HeldLock lock(path, "BEGIN EXCLUSIVE");
    start();
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("databaseProblem"); }));
    EXPECT_EQ(ui_.text("databaseProblem.title"), "The database is in use by another program");
    EXPECT_TRUE(ui_.text("databaseProblem.message").contains(path));
    // Renaming a file another program holds mends nothing.
    EXPECT_FALSE(ui_.isShown("databaseProblem.moveAside"));

    lock.release();
    ui_.click("databaseProblem.retry");
    EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("databaseProblem"); }));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("cockpit.welcome"); }));
}

TEST_F(DatabaseProblemTest, AFullDiskAtTheOpeningIsToldAsAFullDiskAndRetryOpensOnceThereIsRoom)
{
    test::SmallDisk disk(2 * 1024 * 1024);
    // The engine's own answers to a full disk are the point; the double gives only the plain one.
    if (!disk.isTmpfs())
        GTEST_SKIP() << "needs a tmpfs of its own (root, in a mount namespace)";
    paths::overrideDocumentsDirectory(disk.path());
    const QString path = QDir(disk.path()).filePath("kestrune.sqlite");
    {
        // The file as the last run closed it, before the disk filled up.
        AppDatabase database;
        async::waitFor(database.selectRaw("SELECT 1"));
    }
    disk.fill();
    start();
    ASSERT_TRUE(ui_.waitUntil([&] { return ui_.isShown("databaseProblem"); }));
    EXPECT_EQ(ui_.text("databaseProblem.title"), "The disk is full");
    EXPECT_TRUE(ui_.text("databaseProblem.message").contains(path));
    EXPECT_FALSE(ui_.text("databaseProblem.detail").contains("disk error"));
    // Moving the file aside makes no room.
    EXPECT_FALSE(ui_.isShown("databaseProblem.moveAside"));
    EXPECT_FALSE(ui_.isShown("databaseProblem.quit"));
    EXPECT_TRUE(ui_.isShown("databaseProblem.retry"));

    disk.makeRoom();
    ui_.click("databaseProblem.retry");
    EXPECT_TRUE(ui_.waitUntil([&] { return !ui_.isShown("databaseProblem"); }));
    EXPECT_TRUE(ui_.waitUntil([&] { return ui_.isShown("cockpit.welcome"); }));
    runtime_.reset();
}

TEST(DatabaseProblemTexts, EveryKindNamesTheFileAndOnlyTheFilesOwnTroubleOffersTheMoveAside)
{
    using Kind = DatabaseProblem::Kind;
    const Kind kinds[] = {Kind::busy,           Kind::diskFull,   Kind::readOnly,        Kind::noAccess,
                          Kind::damaged,        Kind::notOurs,    Kind::newerVersion,    Kind::other,
                          Kind::folderReadOnly, Kind::folderFull, Kind::folderUnwritable};
    for (const Kind kind : kinds) {
        const DatabaseProblem problem{kind, "/home/ada/.local/share/Kestrune/Kestrune/kestrune.sqlite", "detail"};
        EXPECT_TRUE(storage::problemMessage(problem).contains(problem.path)) << int(kind);
        EXPECT_FALSE(storage::problemTitle(kind).isEmpty());
    }
    EXPECT_FALSE(
        storage::problemMessage({Kind::missingFolder, "", "Unable to get application documents directory"}).isEmpty());
    QList<Kind> movable;
    for (const Kind kind : kinds)
        if (storage::canMoveAside(kind))
            movable << kind;
    EXPECT_EQ(movable, (QList<Kind>{Kind::damaged, Kind::notOurs, Kind::other}));
}

}  // namespace
