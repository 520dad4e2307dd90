// TokenStorage over a secure store: results, and the console lines that name the key and the
// outcome but never a value.
#include "core/auth/token_storage.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kestrune;
using Operation = MemorySecureStore::Operation;

namespace {

const QString secret = QStringLiteral("ghp_TokenStorageSecret123");

// With both flags set the value is present but the operation is refused, which tells a swallowed
// failure from a key that is simply missing.
struct StorageCase {
    const char* name;
    bool stored;   // "github_token" holds the secret beforehand
    bool failing;  // the store refuses the operation
    QString line;  // the one console line expected
};

class TokenStorageTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(capture, secret); }

    // Seeds the store directly, not through TokenStorage, and sets the fault afterwards, so that
    // the fault can't get in the way of the seeding.
    void prepare(const StorageCase& c, Operation operation)
    {
        if (c.stored)
            async::waitFor(store->write("github_token", secret));
        store->setFailing(operation, c.failing);
    }

    // Declared before `storage`, whose initializer uses it: members are initialized in the order
    // of declaration. The test keeps its own pointer to set faults and to look at the entries
    // directly.
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    TokenStorage storage{store};
    test::LogCapture capture;
};

TEST_F(TokenStorageTest, ReadGivesTheValueOrNullAndNeverFails)
{
    const StorageCase cases[] = {
        {"found", true, false, "TokenStorage.read(github_token): found"},
        {"nothing stored", false, false, "TokenStorage.read(github_token): null"},
        {"store fails", true, true,
         "TokenStorage.read(github_token) error: Secure store read of github_token failed: store unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store drops the entry and the fault of the case before. `storage` is built again
        // with it, or it would go on using the earlier store.
        store = std::make_shared<MemorySecureStore>();
        storage = TokenStorage(store);
        prepare(c, Operation::read);
        capture.clear();
        const auto value = async::waitFor(storage.read("github_token"));
        // "found" expects the secret (stored, not failing); "store fails" expects null although
        // the value is there, because the refusal ends as a log line and not as an exception.
        EXPECT_EQ(value, c.stored && !c.failing ? std::optional<QString>(secret) : std::nullopt);
        EXPECT_EQ(capture.lines(), QStringList{c.line});
    }
}

TEST_F(TokenStorageTest, WriteStoresOrRaisesToTheCaller)
{
    async::waitFor(storage.write("github_token", secret));
    EXPECT_EQ(store->entries().value("github_token"), secret);
    EXPECT_EQ(capture.lines(), QStringList{"TokenStorage.write(github_token): written"});

    capture.clear();
    store->setFailing(Operation::write, true);
    // Unlike a read or a delete, a refused write reaches the caller. The new value differs from
    // the stored one, so the next check would show a write that got through.
    EXPECT_THROW(async::waitFor(storage.write("github_token", "other")), SecureStoreError);
    EXPECT_EQ(store->entries().value("github_token"), secret);
    EXPECT_EQ(
        capture.lines(),
        QStringList{
            "TokenStorage.write(github_token) error: Secure store write of github_token failed: store unavailable"});
}

TEST_F(TokenStorageTest, DeleteSucceedsOnAMissingKeyAndSwallowsFailures)
{
    const StorageCase cases[] = {
        {"stored", true, false, "TokenStorage.delete(github_token): deleted"},
        {"nothing stored", false, false, "TokenStorage.delete(github_token): deleted"},
        {"store fails", true, true,
         "TokenStorage.delete(github_token) error: Secure store delete of github_token failed: store unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<MemorySecureStore>();
        storage = TokenStorage(store);
        prepare(c, Operation::remove);
        capture.clear();
        EXPECT_NO_THROW(async::waitFor(storage.deleteKey("github_token")));
        // The entry is left exactly when the store refused: gone in "stored", absent from the
        // start in "nothing stored", still there in "store fails".
        EXPECT_EQ(store->entries().contains("github_token"), c.failing);
        EXPECT_EQ(capture.lines(), QStringList{c.line});
    }
}

// A store whose failure message repeats what it was asked to store.
class EchoingStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString key, QString value) override
    {
        throw SecureStoreError(("cannot store " + value + " under " + key).toStdString(),
                               SecureStoreError::Reason::locked);
        // Not reached, but the keyword makes this function a coroutine, so the exception is kept
        // in the task and rises when it is awaited, not at the call.
        co_return;
    }
    QCoro::Task<> remove(QString) override { co_return; }
};

TEST_F(TokenStorageTest, AFailureThatEchoesTheValueNeitherLogsNorRaisesIt)
{
    TokenStorage echoing(std::make_shared<EchoingStore>());
    try {
        async::waitFor(echoing.write("github_token", secret));
        ADD_FAILURE() << "the write succeeded";
    } catch (const SecureStoreError& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(secret));
        // The store's text is "cannot store <value> under <key>"; the value alone is masked, and
        // the key stays readable.
        EXPECT_EQ(QString::fromUtf8(e.what()), "cannot store *** under github_token");
        EXPECT_EQ(e.reason(), SecureStoreError::Reason::locked) << "the mask keeps the reason";
    }
    EXPECT_EQ(capture.lines(),
              QStringList{"TokenStorage.write(github_token) error: cannot store *** under github_token"});
}

TEST_F(TokenStorageTest, UnlockNeverFailsAndLogsTheOutcome)
{
    store->setCondition(MemorySecureStore::Condition::locked);
    store->setUnlockAnswered(false);
    EXPECT_NO_THROW(async::waitFor(storage.unlock()));
    // The first unlock fails because the prompt goes unanswered; with an answer the same store
    // opens. The capture isn't cleared in between, so both lines are expected in this order.
    store->setUnlockAnswered(true);
    async::waitFor(storage.unlock());
    EXPECT_EQ(store->condition(), MemorySecureStore::Condition::open);
    EXPECT_EQ(capture.lines(),
              (QStringList{"TokenStorage.unlock() error: Secure store unlock failed: the keyring is still locked",
                           "TokenStorage.unlock(): unlocked"}));
}

}  // namespace
