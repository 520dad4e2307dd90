/*
 * Drives an in-memory secret store through its coroutine operations and checks what they return,
 * raise and leave behind. Most calls go through waitFor, which runs one task to its end and hands
 * back its result or its exception, so the steps of a test happen strictly in order. Held calls
 * are the exception: they are started without waiting, since nothing else would release them. The
 * failing, condition and hold switches act on one store, so each test or loop pass builds a fresh
 * one. Where reads may be refused, entries() shows the contents without a read.
 */
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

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
    // The second write to a key replaces its value, and the entry written in between under another
    // key stays as it was.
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
    // The assertion ends the test here on nullopt, because the next line dereferences the
    // optional.
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isEmpty());
}

TEST(MemorySecureStore, AFailingOperationRaisesChangesNothingAndNamesNoValue)
{
    struct Case {
        Operation failing;
        // The word expected in the error message. Operation::remove goes by "delete" there, as it
        // does in the log that calls() returns.
        const char* label;
    };
    const Case cases[] = {{Operation::read, "read"}, {Operation::write, "write"}, {Operation::remove, "delete"}};
    const QString secret = "ghp_SECRET_value_1234";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MemorySecureStore store;
        async::waitFor(store.write("github_token", secret));
        // Turned on only after the setup write, which would itself raise in the write case.
        store.setFailing(c.failing, true);

        // Each call starts a new coroutine, so the same lambda serves for the failing attempt and
        // for the one after the switch is off. The write attempts a value that begins with the old
        // secret, so the search for the secret in the message finds a leak of either value.
        auto attempt = [&]() -> QCoro::Task<> {
            switch (c.failing) {
            case Operation::read: co_await store.read("github_token"); break;
            case Operation::write: co_await store.write("github_token", secret + "_new"); break;
            case Operation::remove: co_await store.remove("github_token"); break;
            }
        };
        try {
            async::waitFor(attempt());
            // Reached only when nothing was raised. It records the failure without throwing, so
            // the checks below still run.
            ADD_FAILURE() << "expected SecureStoreError";
        } catch (const SecureStoreError& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(c.label)) << e.what();
            EXPECT_TRUE(message.contains("github_token")) << e.what();
            EXPECT_FALSE(message.contains(secret)) << "message carries the value";
        }
        // Looks past read(), which still raises in the read case. A write that stored before
        // raising would show the "_new" value here, and a remove that erased first would show an
        // empty string.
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
    // Shows that the refused write of "k" stored nothing.
    EXPECT_TRUE(store.entries().isEmpty());
    store.setAllFailing(false);
    async::waitFor(store.write("k", "v"));
    EXPECT_EQ(async::waitFor(store.read("k")), QString("v"));
}

TEST(MemorySecureStore, ALockedOrUnreachableStoreRaisesItsReasonUntilItIsOpen)
{
    using Condition = MemorySecureStore::Condition;
    using Reason = SecureStoreError::Reason;
    // Pairs each condition with the reason its errors must carry: locked gives locked, unreachable
    // gives unavailable.
    for (const auto& [condition, reason] :
         {std::pair{Condition::locked, Reason::locked}, std::pair{Condition::unreachable, Reason::unavailable}}) {
        SCOPED_TRACE(static_cast<int>(condition));
        MemorySecureStore store;
        async::waitFor(store.write("github_token", "ghp_kept"));
        store.setCondition(condition);
        // The lambdas have distinct types, so std::function gives them one type to loop over. The
        // array also keeps the closures alive while their coroutines run.
        const std::function<QCoro::Task<>()> calls[] = {
            [&]() -> QCoro::Task<> { co_await store.read("github_token"); },
            [&]() -> QCoro::Task<> { co_await store.write("github_token", "ghp_new"); },
            [&]() -> QCoro::Task<> { co_await store.remove("github_token"); },
        };
        for (const auto& call : calls) {
            try {
                async::waitFor(call());
                ADD_FAILURE() << "expected SecureStoreError";
            } catch (const SecureStoreError& e) {
                EXPECT_EQ(e.reason(), reason) << e.what();
            }
        }
        // The refused write would have left "ghp_new" and the refused remove nothing, so this one
        // comparison covers both.
        EXPECT_EQ(store.entries().value("github_token"), "ghp_kept");

        // A dismissed prompt leaves it locked; an answered one opens it. Nothing opens a store
        // out of reach.
        store.setUnlockAnswered(false);
        EXPECT_THROW(async::waitFor(store.unlock()), SecureStoreError);
        store.setUnlockAnswered(true);
        // With the prompt answered, only the locked store opens, and its entry is still there to
        // read. The unreachable one raises from unlock() in spite of the answer.
        if (condition == Condition::locked) {
            async::waitFor(store.unlock());
            EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_kept"));
        } else {
            EXPECT_THROW(async::waitFor(store.unlock()), SecureStoreError);
        }
    }
}

TEST(MemorySecureStore, HeldCallsWaitUntilReleasedOrEndWithTheStore)
{
    MemorySecureStore store;
    // The hold covers one operation on one key, so the two writes and the removal of the other key
    // below run to their end.
    store.hold(Operation::remove, "github_token");
    async::waitFor(store.write("github_token", "ghp_kept"));
    async::waitFor(store.write("github_user", "octocat"));

    // Only the held key waits.
    async::waitFor(store.remove("github_user"));
    bool ended = false;
    std::optional<SecureStoreError::Reason> failure;
    auto held = [&]() -> QCoro::Task<> {
        try {
            co_await store.remove("github_token");
        } catch (const SecureStoreError& e) {
            failure = e.reason();
        }
        ended = true;
    };
    // Started without waitFor, which would block for good because failHeld() comes later on this
    // same thread. The coroutine runs up to the hold and then suspends; it goes on after the
    // returned task is gone, so the lambda and the flags it refers to must outlive it.
    held();
    EXPECT_FALSE(ended);
    EXPECT_EQ(store.waiting(), 1u);
    // Resumes the waiting call with an error before returning, so the flag can be checked without
    // a turn of the event loop.
    store.failHeld();
    EXPECT_TRUE(ended);
    EXPECT_EQ(failure, SecureStoreError::Reason::unavailable);
    EXPECT_EQ(store.entries().value("github_token"), "ghp_kept");
    // Calls are logged in the order they were made, by operation and key without the value. The
    // held removal is listed although it failed.
    EXPECT_EQ(store.calls(),
              QStringList({"write github_token", "write github_user", "delete github_user", "delete github_token"}));

    // Without a key the hold applies to reads whatever their key. Unlike failHeld(), release()
    // lets the waiting read finish and return the stored value.
    store.hold(Operation::read);
    ended = false;
    auto read = [&]() -> QCoro::Task<> {
        EXPECT_EQ(co_await store.read("github_token"), QString("ghp_kept"));
        ended = true;
    };
    read();
    EXPECT_FALSE(ended);
    store.release();
    EXPECT_TRUE(ended);
}
