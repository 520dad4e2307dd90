#pragma once
// A keychain as the Secret Service behaves, in memory: KeychainSecureStore over it meets a locked
// collection (its items hidden from a lookup, a delete that reports success while the item
// stays), the desktop's unlock prompt that a call opens and the user answers later, a daemon out
// of reach, a daemon that restarted and forgot the session (its calls failing, or never
// answering), and calls that answer late.

#include "platform/storage/keychain_backend.h"

#include <QMap>
#include <QStringList>

#include <coroutine>
#include <utility>
#include <vector>

namespace kestrune::test {

class FakeKeychainBackend final : public KeychainBackend {
public:
    enum class State { open, locked, unreachable };

    void setState(State state) { state_ = state; }
    // Every call fails as with a restarted daemon until dropSession() is called.
    void loseSession() { sessionLost_ = true; }
    // Whether the unlock prompt is answered (the collection opens) or dismissed.
    void setUnlockAnswered(bool answered) { unlockAnswered_ = answered; }
    // Calls made from now on wait until release().
    void hold() { holding_ = true; }
    void release()
    {
        holding_ = false;
        for (auto handle : std::exchange(waiters_, {}))
            handle.resume();
    }
    // A failure whose message is `detail` for every write (a backend that echoes what it got).
    void failWritesWith(QString detail) { writeFailure_ = std::move(detail); }
    // A desktop that shows its unlock prompt: a read or write that meets the lock waits until
    // answerPrompt(), as libsecret's lookup and store do. Without one the prompt ends dismissed.
    void showPrompts() { prompts_ = true; }
    // The user answers the open prompts: unlocked (the typed password) or dismissed.
    void answerPrompt(bool unlocked)
    {
        if (unlocked)
            state_ = State::open;
        for (auto handle : std::exchange(promptWaiters_, {}))
            handle.resume();
    }
    std::size_t promptsOpen() const { return promptWaiters_.size(); }
    // The daemon restarted under calls that wait on it: they, and every call after them (queued
    // behind them), never answer until the session is dropped, which gives up on them.
    void strandSession() { stranded_ = true; }

    QMap<QString, QString> items() const { return items_; }
    void put(const QString& key, const QString& value) { items_.insert(key, value); }
    QStringList calls() const { return calls_; }
    int sessionsDropped() const { return dropped_; }

    QCoro::Task<KeychainAnswer> read(QString, QString key) override
    {
        co_await pass("read " + key);
        if (const auto failure = trouble())
            co_return *failure;
        co_await prompt();
        // A lookup whose prompt was dismissed (or none could be shown): the items stay hidden.
        if (state_ == State::locked || !items_.contains(key))
            co_return answer(KeychainAnswer::Kind::notFound, "Entry not found");
        co_return KeychainAnswer{.kind = KeychainAnswer::Kind::done, .text = items_.value(key), .detail = {}};
    }
    QCoro::Task<KeychainAnswer> write(QString, QString key, QString value) override
    {
        co_await pass("write " + key);
        if (const auto failure = trouble())
            co_return *failure;
        co_await prompt();
        if (state_ == State::locked)
            co_return answer(KeychainAnswer::Kind::locked, "Cannot create an item in a locked collection");
        if (!writeFailure_.isEmpty())
            co_return answer(KeychainAnswer::Kind::failed, writeFailure_);
        items_.insert(key, value);
        co_return answer(KeychainAnswer::Kind::done);
    }
    QCoro::Task<KeychainAnswer> remove(QString, QString key) override
    {
        co_await pass("delete " + key);
        if (const auto failure = trouble())
            co_return *failure;
        // The Secret Service deletes only what it can see, and says nothing of the rest.
        if (state_ == State::open)
            items_.remove(key);
        co_return answer(KeychainAnswer::Kind::done);
    }
    QCoro::Task<KeychainPresence> presence(QString, QString key) override
    {
        // Asked over a connection of its own: a stranded session does not hold it.
        co_await pass("presence " + key, false);
        if (state_ == State::unreachable)
            co_return KeychainPresence::unreachable;
        // A locked collection may hide its items even from a search; where new items go is locked.
        if (state_ == State::locked)
            co_return KeychainPresence::locked;
        co_return items_.contains(key) ? KeychainPresence::present : KeychainPresence::absent;
    }
    QCoro::Task<KeychainAnswer> unlock(QString) override
    {
        co_await pass("unlock");
        if (state_ == State::unreachable)
            co_return answer(KeychainAnswer::Kind::failed, "The name org.freedesktop.secrets was not provided");
        if (state_ == State::locked && !unlockAnswered_)
            co_return answer(KeychainAnswer::Kind::locked);
        state_ = State::open;
        co_return answer(KeychainAnswer::Kind::done);
    }
    void dropSession() override
    {
        ++dropped_;
        sessionLost_ = false;
        stranded_ = false;
        for (auto handle : std::exchange(strandedWaiters_, {}))
            handle.resume();
    }

private:
    class Awaiter {
    public:
        Awaiter(FakeKeychainBackend* backend, bool held) : backend_(backend), held_(held) {}
        bool await_ready() const noexcept { return !held_; }
        void await_suspend(std::coroutine_handle<> handle) { backend_->waiters_.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        FakeKeychainBackend* backend_;
        bool held_;
    };

    static KeychainAnswer answer(KeychainAnswer::Kind kind, QString detail = {})
    {
        return KeychainAnswer{.kind = kind, .text = {}, .detail = std::move(detail)};
    }
    std::optional<KeychainAnswer> trouble() const
    {
        if (state_ == State::unreachable)
            return answer(KeychainAnswer::Kind::failed, "The name org.freedesktop.secrets was not provided");
        if (sessionLost_)
            return answer(KeychainAnswer::Kind::failed, "The session wrapping the secret does not exist");
        return std::nullopt;
    }
    QCoro::Task<> pass(QString call, bool onSession = true)
    {
        calls_ << call;
        if (onSession && stranded_)
            co_await Parked(strandedWaiters_);
        co_await Awaiter(this, holding_);
    }
    // Waits on the unlock prompt where the call meets the lock and a prompt can be shown.
    QCoro::Task<> prompt()
    {
        if (prompts_ && state_ == State::locked)
            co_await Parked(promptWaiters_);
    }
    // Suspends the call into `waiters` until it is resumed from there.
    class Parked {
    public:
        explicit Parked(std::vector<std::coroutine_handle<>>& waiters) : waiters_(waiters) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waiters_.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        std::vector<std::coroutine_handle<>>& waiters_;
    };

    State state_ = State::open;
    bool sessionLost_ = false;
    bool unlockAnswered_ = true;
    bool holding_ = false;
    bool prompts_ = false;
    bool stranded_ = false;
    QString writeFailure_;
    QMap<QString, QString> items_;
    QStringList calls_;
    std::vector<std::coroutine_handle<>> waiters_;
    std::vector<std::coroutine_handle<>> promptWaiters_;
    std::vector<std::coroutine_handle<>> strandedWaiters_;
    int dropped_ = 0;
};

}  // namespace kestrune::test
