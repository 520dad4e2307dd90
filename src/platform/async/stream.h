#pragma once
// A minimal push stream: a source delivers data and error events to its listeners; an error does
// not close the stream. Listening gives an RAII Subscription that stops delivery when destroyed.

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune {

// Ends a listener's delivery when destroyed or cancelled. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(cancel_, nullptr))
            c();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <typename T>
class Stream;

// The producing side of a stream. Hooks tell the producer when the first listener arrives and
// when the last one leaves; with `replayLast` a new listener gets the last data event at once.
template <typename T>
class StreamSource : public std::enable_shared_from_this<StreamSource<T>> {
public:
    using DataFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;

    explicit StreamSource(bool replayLast = false) : replayLast_(replayLast) {}

    static std::shared_ptr<StreamSource> create(bool replayLast = false)
    {
        return std::make_shared<StreamSource>(replayLast);
    }

    void onFirstListener(std::function<void()> hook) { onFirst_ = std::move(hook); }
    void onLastListenerGone(std::function<void()> hook) { onLast_ = std::move(hook); }

    void add(const T& value)
    {
        if (!replayLast_) {
            deliver(value);
            return;
        }
        remember(std::make_shared<T>(value));
    }
    // The same for a value the caller is done with: it is kept without a copy.
    void add(T&& value)
    {
        if (!replayLast_) {
            deliver(value);
            return;
        }
        remember(std::make_shared<T>(std::move(value)));
    }

    void addError(std::exception_ptr error)
    {
        for (const auto& l : snapshot())
            if (l->active && l->onError)
                l->onError(error);
    }

    // Drops the remembered last data event, so that a later listener is not handed an outdated one.
    void forgetLast() { last_.reset(); }

    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // The last data event, when one is remembered; it is never changed, only replaced.
    std::shared_ptr<const T> last() const { return last_; }
    bool hasLast() const { return static_cast<bool>(last_); }
    // The last data event handed over to make the next one from, and forgotten: moved out when
    // nobody else holds it (a listener being handed it, or a reader of last()), copied otherwise.
    // Null when none is remembered.
    std::optional<T> takeLast()
    {
        std::shared_ptr<T> kept = std::move(last_);
        if (!kept)
            return std::nullopt;
        if (kept.use_count() == 1)
            return std::optional<T>(std::move(*kept));
        return std::optional<T>(*kept);
    }
    // Whether `value` is the last data event remembered.
    bool isLast(const T* value) const { return value && last_.get() == value; }
    Stream<T> stream();

    Subscription listen(DataFn onData, ErrorFn onError)
    {
        auto entry = std::make_shared<Listener>(Listener{std::move(onData), std::move(onError), true});
        listeners_.push_back(entry);
        std::weak_ptr<StreamSource> weak = this->shared_from_this();
        Subscription subscription([weak, entry] {
            entry->active = false;
            if (auto self = weak.lock())
                self->remove(entry);
        });
        if (listeners_.size() == 1 && onFirst_)
            onFirst_();
        if (replayLast_ && last_ && entry->active && entry->onData) {
            const std::shared_ptr<const T> kept = last_;
            entry->onData(*kept);
        }
        return subscription;
    }

private:
    struct Listener {
        DataFn onData;
        ErrorFn onError;
        bool active;
    };

    std::vector<std::shared_ptr<Listener>> snapshot() const { return listeners_; }

    // Held here too while it is handed round: a listener may replace the remembered event, and
    // the value added may have been the one it replaces.
    void remember(std::shared_ptr<T> kept)
    {
        last_ = kept;
        deliver(*kept);
    }

    void deliver(const T& value)
    {
        for (const auto& l : snapshot())
            if (l->active && l->onData)
                l->onData(value);
    }

    void remove(const std::shared_ptr<Listener>& entry)
    {
        std::erase(listeners_, entry);
        if (listeners_.empty()) {
            // Keep the producer alive while its hook runs: the hook may drop the last outside owner.
            auto keep = this->shared_from_this();
            if (onLast_)
                onLast_();
        }
    }

    bool replayLast_;
    // Made mutable so that takeLast() may move out of it once nobody else holds it.
    std::shared_ptr<T> last_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    std::function<void()> onFirst_;
    std::function<void()> onLast_;
};

// The listening side: a cheap, copyable handle to a source.
template <typename T>
class Stream {
public:
    using DataFn = typename StreamSource<T>::DataFn;
    using ErrorFn = typename StreamSource<T>::ErrorFn;

    Stream() = default;
    explicit Stream(std::shared_ptr<StreamSource<T>> source) : source_(std::move(source)) {}

    bool isValid() const { return static_cast<bool>(source_); }

    Subscription listen(DataFn onData, ErrorFn onError = {}) const
    {
        if (!source_)
            return {};
        return source_->listen(std::move(onData), std::move(onError));
    }

private:
    std::shared_ptr<StreamSource<T>> source_;
};

template <typename T>
Stream<T> StreamSource<T>::stream()
{
    return Stream<T>(this->shared_from_this());
}

}  // namespace kestrune
