// The keychain store over a keychain that misbehaves the way the Secret Service does: a locked
// collection is never taken for an empty one, a call waiting on the unlock prompt it opened is
// said to be so and completes once the user unlocks, a failed or stranded call is tried once more
// on a new session, and a call that does not answer ends at its time-out.
#include "platform/async/task.h"
#include "platform/storage/keychain_secure_store.h"
#include "support/fake_keychain_backend.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using kestrune::KeychainSecureStore;
using kestrune::SecureStoreError;
using kestrune::test::FakeKeychainBackend;
namespace async = kestrune::async;
using Reason = SecureStoreError::Reason;
using State = FakeKeychainBackend::State;

namespace {

struct StoreFailure {
    Reason reason;
    QString message;
};

// The SecureStoreError `call` ends with; fails the test when it succeeds.
std::optional<StoreFailure> storeFailureOf(const std::function<QCoro::Task<>()>& call)
{
    try {
        async::waitFor(call());
    } catch (const SecureStoreError& e) {
        return StoreFailure{e.reason(), QString::fromUtf8(e.what())};
    }
    ADD_FAILURE() << "expected the call to fail";
    return std::nullopt;
}

class KeychainStorePolicy : public ::testing::Test {
protected:
    // Returns a callable and not a started task, so a test can list several calls and run them one
    // at a time. The key is captured by value, and the coroutine reads it from the closure, so the
    // std::function has to outlive the task; storeFailureOf keeps it alive until waitFor returns.
    std::function<QCoro::Task<>()> reading(QString key)
    {
        return [this, key]() -> QCoro::Task<> { co_await store.read(key); };
    }
    std::function<QCoro::Task<>()> writing(QString key, QString value)
    {
        return [this, key, value]() -> QCoro::Task<> { co_await store.write(key, value); };
    }
    std::function<QCoro::Task<>()> deleting(QString key)
    {
        return [this, key]() -> QCoro::Task<> { co_await store.remove(key); };
    }

    // Declared before `store`, whose initializer uses it: members are built in declaration order.
    // Sharing the pointer lets a test change the keychain's state and read its call log while the
    // store works on the same object.
    std::shared_ptr<FakeKeychainBackend> keychain = std::make_shared<FakeKeychainBackend>();
    // The 300 ms is the time-out of a single call, short enough for a test to sit through and
    // quoted back in the time-out message.
    KeychainSecureStore store{"KestruneTest", 300ms, keychain};
};

}  // namespace

TEST_F(KeychainStorePolicy, AnOpenKeychainKeepsItemsAndTellsAMissingKeyFromALockedOne)
{
    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);
    async::waitFor(store.write("github_token", "ghp_stored"));
    // A read that finds its item needs no presence check, so it adds just one entry to the log
    // compared below, whereas the first read, which found nothing, adds two.
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_stored"));
    async::waitFor(store.remove("github_token"));
    EXPECT_TRUE(keychain->items().isEmpty());
    // Every "not found" and every delete was checked against the locked items.
    EXPECT_EQ(keychain->calls(), QStringList({"read github_token", "presence github_token", "write github_token",
                                              "read github_token", "delete github_token", "presence github_token"}));
}

TEST_F(KeychainStorePolicy, ALockedKeychainIsNeverEmptyAndKeepsEveryItem)
{
    keychain->put("github_token", "ghp_stored");
    keychain->setState(State::locked);
    // The stored key, and one that holds nothing: a locked keychain cannot tell them apart.
    for (const char* key : {"github_token", "never_stored"}) {
        SCOPED_TRACE(key);
        // The write and the delete are tried on both keys as well, so the item comparison after
        // the loops also shows that "ghp_new" was not stored and that "never_stored" did not come
        // into being.
        for (const auto& call : {reading(key), writing(key, "ghp_new"), deleting(key)}) {
            const auto failure = storeFailureOf(call);
            // ASSERT and not EXPECT: it leaves the test on an empty result, before the lines below
            // dereference it.
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->reason, Reason::locked) << failure->message.toStdString();
            EXPECT_TRUE(failure->message.endsWith(QStringLiteral(" of %1 failed: the keyring is locked").arg(key)))
                << failure->message.toStdString();
        }
    }
    EXPECT_EQ(keychain->items(), (QMap<QString, QString>{{"github_token", "ghp_stored"}}));
    // Six calls have failed by now, and none was taken as a reason to reconnect; a new session
    // would not unlock anything.
    EXPECT_EQ(keychain->sessionsDropped(), 0) << "a lock is no lost session";

    // A dismissed prompt leaves it locked; an answered one lets the next read find the item.
    keychain->setUnlockAnswered(false);
    EXPECT_EQ(storeFailureOf([&]() -> QCoro::Task<> { co_await store.unlock(); })->reason, Reason::locked);
    keychain->setUnlockAnswered(true);
    async::waitFor(store.unlock());
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_stored"));
}

TEST_F(KeychainStorePolicy, AnUnreachableKeychainFailsEveryCallAfterOneTryOnANewSession)
{
    keychain->put("github_token", "ghp_stored");
    keychain->setState(State::unreachable);
    // Kept in the same order as the calls in the loop, since `i` pairs each call with its name.
    // The store reports remove() as "delete", so the third message reads "Keychain delete of
    // github_token failed: ...".
    const char* operations[] = {"read", "write", "delete"};
    int i = 0;
    for (const auto& call : {reading("github_token"), writing("github_token", "ghp_new"), deleting("github_token")}) {
        SCOPED_TRACE(operations[i]);
        const auto failure = storeFailureOf(call);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, Reason::unavailable);
        EXPECT_EQ(failure->message, QStringLiteral("Keychain %1 of github_token failed: The name "
                                                   "org.freedesktop.secrets was not provided")
                                        .arg(operations[i]));
        ++i;
    }
    // One drop for each of the three calls, between its first try and its second. That makes 3 x 2
    // = 6 backend calls, which leaves no room for a third try or a presence check. Both counts are
    // taken before unlock() runs, so it cannot affect them.
    EXPECT_EQ(keychain->sessionsDropped(), 3);
    EXPECT_EQ(keychain->calls().size(), 6);
    EXPECT_EQ(storeFailureOf([&]() -> QCoro::Task<> { co_await store.unlock(); })->reason, Reason::unavailable);
    EXPECT_EQ(keychain->items().value("github_token"), "ghp_stored");
}

TEST_F(KeychainStorePolicy, ALostSessionIsDroppedAndTheCallSucceedsOnTheRetry)
{
    keychain->put("github_token", "ghp_old");
    keychain->loseSession();
    async::waitFor(store.write("github_token", "ghp_new"));
    EXPECT_EQ(keychain->items().value("github_token"), "ghp_new");
    // Checked before the session is lost again, because the counter runs on through the whole
    // test.
    EXPECT_EQ(keychain->sessionsDropped(), 1);

    keychain->loseSession();
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_new"));
    // Each operation appears twice in a row with no presence check between: a call that fails
    // outright is repeated at once, unlike one that runs into its time-out.
    EXPECT_EQ(keychain->calls(),
              QStringList({"write github_token", "write github_token", "read github_token", "read github_token"}));
}

TEST_F(KeychainStorePolicy, ACallThatDoesNotAnswerEndsAtItsTimeOutAndTheNextCallIsServed)
{
    // From here the backend gives no answers, so the write can end only through the store's own
    // 300 ms limit.
    keychain->hold();
    const auto failure = storeFailureOf(writing("github_token", "ghp_late"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, Reason::unavailable);
    EXPECT_EQ(failure->message, "Keychain write of github_token timed out after 300 ms");
    // The keychain did not answer the question about the item either: no prompt, no second try,
    // but the next call starts on a new session.
    EXPECT_EQ(keychain->calls(), QStringList({"write github_token", "presence github_token"}));
    EXPECT_EQ(keychain->sessionsDropped(), 1);
    EXPECT_FALSE(store.awaitingUnlock());

    // The late answer goes nowhere; the keychain serves the next call.
    keychain->release();
    // Reading back "ghp_late" shows that the write reported as timed out did take effect once the
    // backend was released. A time-out therefore means the outcome is unknown, not that nothing
    // was stored.
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_late"));
}

TEST_F(KeychainStorePolicy, ADeleteThatLeavesTheItemOrAFailureThatEchoesTheValueIsAFailure)
{
    // An item the delete left behind (readable, not locked) is no success.
    class Stubborn final : public kestrune::KeychainBackend {
    public:
        QCoro::Task<kestrune::KeychainAnswer> read(QString, QString) override { co_return {}; }
        QCoro::Task<kestrune::KeychainAnswer> write(QString, QString, QString) override { co_return {}; }
        QCoro::Task<kestrune::KeychainAnswer> remove(QString, QString) override
        {
            // Claims the delete succeeded. Together with presence() answering `present`, this
            // makes the store's check after a delete contradict the backend, and the check has to
            // win.
            co_return kestrune::KeychainAnswer{.kind = kestrune::KeychainAnswer::Kind::done, .text = {}, .detail = {}};
        }
        QCoro::Task<kestrune::KeychainPresence> presence(QString, QString) override
        {
            co_return kestrune::KeychainPresence::present;
        }
        QCoro::Task<kestrune::KeychainAnswer> unlock(QString) override { co_return {}; }
        void dropSession() override {}
    };
    KeychainSecureStore stubborn("KestruneTest", 300ms, std::make_shared<Stubborn>());
    const auto left = storeFailureOf([&]() -> QCoro::Task<> { co_await stubborn.remove("github_token"); });
    ASSERT_TRUE(left);
    EXPECT_EQ(left->message, "Keychain delete of github_token failed: the item is still stored");

    // The backend's error text contains the very value written on the next line. The two strings
    // must stay the same, or the check that the message omits the value would pass without proving
    // anything.
    keychain->failWritesWith("refused ghp_echoed_secret");
    const auto echoed = storeFailureOf(writing("github_token", "ghp_echoed_secret"));
    ASSERT_TRUE(echoed);
    EXPECT_FALSE(echoed->message.contains("ghp_echoed_secret")) << echoed->message.toStdString();
}

namespace {

// A call started without waiting for it; its outcome once it has one.
struct Running {
    bool done = false;
    std::optional<QString> value;
    std::optional<Reason> failure;
};

std::shared_ptr<Running> start(std::function<QCoro::Task<std::optional<QString>>()> call)
{
    auto running = std::make_shared<Running>();
    // The lambda captures nothing and takes its state as parameters, because parameters are moved
    // into the coroutine frame while captures would vanish with the temporary lambda at the end of
    // this statement. The shared pointer keeps the result alive even if the caller lets go of it
    // first.
    async::startDetached(
        [](std::function<QCoro::Task<std::optional<QString>>()> c, std::shared_ptr<Running> r) -> QCoro::Task<> {
            try {
                r->value = co_await c();
            } catch (const SecureStoreError& e) {
                r->failure = e.reason();
            }
            r->done = true;
        }(std::move(call), running),
        "keychain call");
    return running;
}

}  // namespace

TEST_F(KeychainStorePolicy, ACallWaitingOnTheUnlockPromptIsSaidToBeLockedAndEndsWithTheAnswer)
{
    enum class Answer { unlock, dismiss, none };
    const struct {
        const char* name;
        bool write;
        Answer answer;
    } cases[] = {
        {"read, unlocked", false, Answer::unlock},     {"write, unlocked", true, Answer::unlock},
        {"read, dismissed", false, Answer::dismiss},   {"write, dismissed", true, Answer::dismiss},
        {"read, never answered", false, Answer::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend and store for each case, so prompt counts, call logs and stored items
        // start from nothing.
        auto backend = std::make_shared<FakeKeychainBackend>();
        KeychainSecureStore locked("KestruneTest", 300ms, backend);
        // Longer than the 300 ms call time-out, so that waiting for the user has a limit of its
        // own. The case that is never answered depends on it to end.
        locked.setUnlockTimeout(1500ms);
        backend->put("github_token", "ghp_stored");
        backend->setState(State::locked);
        backend->showPrompts();
        std::vector<bool> heard;
        // Records every notification in order, so a repeated or missing one shows up as a
        // different vector, not just as a wrong final state.
        locked.setUnlockPromptListener([&](bool waiting) { heard.push_back(waiting); });

        // Captures the loop's locals by reference, which holds because the test waits for `done`
        // before the iteration ends. A write yields no value, so "written" stands in as its mark
        // of success and both kinds of call fit one result type.
        const auto running = start([&]() -> QCoro::Task<std::optional<QString>> {
            if (!c.write)
                co_return co_await locked.read("github_token");
            co_await locked.write("github_token", "ghp_new");
            co_return QString("written");
        });
        // Also stops when the call has ended, so a call that fails early is reported by the next
        // assertion instead of using up the whole wait.
        ASSERT_TRUE(kestrune::test::waitUntil([&] { return locked.awaitingUnlock() || running->done; }));
        ASSERT_FALSE(running->done) << "a call waiting on the prompt ended";
        EXPECT_EQ(heard, std::vector<bool>{true});
        EXPECT_EQ(backend->promptsOpen(), 1u);

        if (c.answer != Answer::none)
            backend->answerPrompt(c.answer == Answer::unlock);
        ASSERT_TRUE(kestrune::test::waitUntil([&] { return running->done; }));
        EXPECT_FALSE(locked.awaitingUnlock());
        // One true and one false, whichever way the wait ended: the listener hears the end of it
        // after a dismissal or a time-out too. The extra parentheses keep the comma in the braces
        // from splitting the macro's arguments.
        EXPECT_EQ(heard, (std::vector<bool>{true, false}));
        if (c.answer == Answer::unlock) {
            EXPECT_EQ(running->value, QString(c.write ? "written" : "ghp_stored"));
            EXPECT_EQ(backend->items().value("github_token"), c.write ? "ghp_new" : "ghp_stored");
        } else {
            // A dismissed prompt and an ignored one both end as `locked`, not `unavailable`, and
            // the write that was waiting leaves the old value in place.
            EXPECT_EQ(running->failure, Reason::locked);
            EXPECT_EQ(backend->items().value("github_token"), "ghp_stored");
        }
        // Only the one call: the prompt it opened is not opened a second time.
        EXPECT_EQ(backend->calls().filter(c.write ? "write" : "read").size(), 1);
        // In the never answered case nothing has replied to the prompt yet, so it is dismissed
        // before the backend goes out of scope. For the other cases this is a second answer, given
        // after everything has been checked.
        backend->answerPrompt(false);
    }
}

TEST_F(KeychainStorePolicy, ACallStrandedOnTheSessionOfARestartedDaemonIsTriedAgainOnANewOne)
{
    keychain->put("github_token", "ghp_stored");
    keychain->strandSession();
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_stored"));
    // The presence check between the two reads sets this apart from a keychain that stays silent:
    // there the check went unanswered too and the log ended with it, while here the read is
    // repeated.
    EXPECT_EQ(keychain->calls(), QStringList({"read github_token", "presence github_token", "read github_token"}));
    EXPECT_EQ(keychain->sessionsDropped(), 1);

    keychain->strandSession();
    async::waitFor(store.write("github_token", "ghp_new"));
    EXPECT_EQ(keychain->items().value("github_token"), "ghp_new");
    // The count carries over from the read above: one drop for each stranded call.
    EXPECT_EQ(keychain->sessionsDropped(), 2);
    EXPECT_FALSE(store.awaitingUnlock());
}
