/*
 * Drives the in-memory secure store through its coroutine calls, with each call run to its end by
 * async::waitFor before the next one starts. The tests read values back through read() and, where
 * a read may be failing or must not count, look straight at entries(). Each test, and each failure
 * case, builds its own store, so no value or failure switch carries over.
 */
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"

#include <gtest/gtest.h>

using kestrune::MemorySecureStore;
using kestrune::SecureStoreError;
// Qualified: an unqualified call also finds QCoro::waitFor by argument lookup.
namespace async = kestrune::async;
using Operation = MemorySecureStore::Operation;

TEST(MemorySecureStore, KeepsWhatIsWrittenUntilItIsDeleted)
{
    MemorySecureStore store;
    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);

    async::waitFor(store.write("github_token", "ghp_first"));
    async::waitFor(store.write("github_user", "octocat"));
    // Writing a key again replaces its value and leaves the other key alone: the reads below find
    // ghp_second, and octocat unchanged.
    async::waitFor(store.write("github_token", "ghp_second"));
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_second"));
    EXPECT_EQ(async::waitFor(store.read("github_user")), QString("octocat"));

    async::waitFor(store.remove("github_token"));
    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);
    EXPECT_EQ(async::waitFor(store.read("github_user")), QString("octocat"));
    // Deleting what is not there is not an error.
    EXPECT_NO_THROW(async::waitFor(store.remove("github_token")));
}

TEST(MemorySecureStore, TellsAnEmptyValueFromNoValue)
{
    MemorySecureStore store;
    async::waitFor(store.write("k", ""));
    const auto found = async::waitFor(store.read("k"));
    // The assertion ends the test here when there is no value, because the next line dereferences
    // the optional.
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isEmpty());
}

TEST(MemorySecureStore, AFailingOperationRaisesChangesNothingAndNamesNoValue)
{
    struct Case {
        Operation failing;
        const char* label;
    };
    // The label is the word the error message must contain, which for remove is "delete".
    const Case cases[] = {{Operation::read, "read"}, {Operation::write, "write"}, {Operation::remove, "delete"}};
    const QString secret = "ghp_SECRET_value_1234";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MemorySecureStore store;
        // The value goes in before the switch is set, since in the write case this call would
        // otherwise fail too.
        async::waitFor(store.write("github_token", secret));
        store.setFailing(c.failing, true);

        // The coroutine reads c, store and secret through the lambda's captures, so the lambda
        // must outlive the task; a named local that is waited for at once does.
        auto attempt = [&]() -> QCoro::Task<> {
            switch (c.failing) {
            case Operation::read:
                co_await store.read("github_token");
                break;
            case Operation::write:
                // The value differs from the stored one, so a write that raised but still stored
                // it would show in entries() below.
                co_await store.write("github_token", secret + "_new");
                break;
            case Operation::remove:
                co_await store.remove("github_token");
                break;
            }
        };
        try {
            async::waitFor(attempt());
            ADD_FAILURE() << "expected SecureStoreError";
        } catch (const SecureStoreError& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(c.label)) << e.what();
            EXPECT_TRUE(message.contains("github_token")) << e.what();
            EXPECT_FALSE(message.contains(secret)) << "message carries the value";
        }
        // entries() is used instead of read(), which is still switched to fail in the read case.
        EXPECT_EQ(store.entries().value("github_token"), secret);

        // The other operations keep working, and the switch turns off again.
        if (c.failing != Operation::read) {
            EXPECT_EQ(async::waitFor(store.read("github_token")), secret);
        }
        store.setFailing(c.failing, false);
        EXPECT_NO_THROW(async::waitFor(attempt()));
    }
}

TEST(MemorySecureStore, AllOperationsCanFailAtOnce)
{
    MemorySecureStore store;
    store.setAllFailing(true);
    EXPECT_THROW(async::waitFor(store.read("k")), SecureStoreError);
    EXPECT_THROW(async::waitFor(store.write("k", "v")), SecureStoreError);
    EXPECT_THROW(async::waitFor(store.remove("k")), SecureStoreError);
    // The failed write must leave nothing behind, not even the key.
    EXPECT_TRUE(store.entries().isEmpty());
    store.setAllFailing(false);
    async::waitFor(store.write("k", "v"));
    EXPECT_EQ(async::waitFor(store.read("k")), QString("v"));
}
