// The keychain store over a keychain that misbehaves the way the Secret Service does: a locked
// collection is never taken for an empty one, a failed call is tried once more on a new session,
// and a call that does not answer ends at its time-out.
#include "platform/async/task.h"
#include "platform/storage/keychain_secure_store.h"
#include "support/fake_keychain_backend.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

    std::shared_ptr<FakeKeychainBackend> keychain = std::make_shared<FakeKeychainBackend>();
    KeychainSecureStore store{"KestruneTest", 300ms, keychain};
};

}  // namespace

TEST_F(KeychainStorePolicy, AnOpenKeychainKeepsItemsAndTellsAMissingKeyFromALockedOne)
{
    EXPECT_EQ(async::waitFor(store.read("github_token")), std::nullopt);
    async::waitFor(store.write("github_token", "ghp_stored"));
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
        for (const auto& call : {reading(key), writing(key, "ghp_new"), deleting(key)}) {
            const auto failure = storeFailureOf(call);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->reason, Reason::locked) << failure->message.toStdString();
            EXPECT_TRUE(failure->message.endsWith(QStringLiteral(" of %1 failed: the keyring is locked").arg(key)))
                << failure->message.toStdString();
        }
    }
    EXPECT_EQ(keychain->items(), (QMap<QString, QString>{{"github_token", "ghp_stored"}}));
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
    EXPECT_EQ(keychain->sessionsDropped(), 1);

    keychain->loseSession();
    EXPECT_EQ(async::waitFor(store.read("github_token")), QString("ghp_new"));
    EXPECT_EQ(keychain->calls(),
              QStringList({"write github_token", "write github_token", "read github_token", "read github_token"}));
}

TEST_F(KeychainStorePolicy, ACallThatDoesNotAnswerEndsAtItsTimeOutAndTheNextCallIsServed)
{
    keychain->hold();
    const auto failure = storeFailureOf(writing("github_token", "ghp_late"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, Reason::unavailable);
    EXPECT_EQ(failure->message, "Keychain write of github_token timed out after 300 ms");
    EXPECT_EQ(keychain->sessionsDropped(), 0) << "a slow call is not tried again";

    // The late answer goes nowhere; the keychain serves the next call.
    keychain->release();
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

    keychain->failWritesWith("refused ghp_echoed_secret");
    const auto echoed = storeFailureOf(writing("github_token", "ghp_echoed_secret"));
    ASSERT_TRUE(echoed);
    EXPECT_FALSE(echoed->message.contains("ghp_echoed_secret")) << echoed->message.toStdString();
}
