#pragma once
// The container's record of one provider (or one family member): its current value or error, the
// providers it watches and those watching it, its listeners, and the clean-up of its current
// build. Internal to the provider container; features use the provider kinds instead.

#include "platform/async/stream.h"
#include "platform/base/log.h"
#include "platform/providers/async_value.h"
#include "platform/providers/ref.h"

#include <QHashFunctions>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kestrune {
class ProviderContainer;
}

namespace kestrune::provider_detail {

// A provider's identity: its object's address, plus the id for a family member.
struct ProviderKey {
    const void* provider = nullptr;
    QString arg;
    bool operator==(const ProviderKey&) const = default;
};

struct ProviderKeyHash {
    size_t operator()(const ProviderKey& key) const
    {
        return std::hash<const void*>()(key.provider) ^ static_cast<size_t>(qHash(key.arg));
    }
};

// What one build registered. `element` is cleared when the build ends (rebuild or disposal), which
// is how a late asynchronous completion, or a Ref kept in a coroutine, learns that it is stale.
struct BuildState {
    ElementBase* element = nullptr;
    std::vector<std::function<void()>> disposers;
    std::vector<Subscription> subscriptions;
};

// Logs a failure that has no caller to go to (a listener or a clean-up callback that threw).
void logFailure(const QString& what, std::exception_ptr error);

class ElementBase {
public:
    ElementBase(ProviderContainer& container, QString name);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const QString& name() const { return name_; }
    ProviderContainer& container() const { return container_; }
    bool isBuilding() const { return building_; }

    // Runs the body when there is no current build (first use, or after an invalidation).
    void ensureBuilt();
    // Ends the current build and those of everything watching this one; listened elements are
    // queued to rebuild at once, the others rebuild when next read.
    void invalidate();
    // Ends the current build for good; the container calls it, dependants first.
    void dispose();

    // Records that this element's current build watches `dependency`. A future-only watch
    // (watchFuture) is not ended by the dependency settling from loading.
    void addDependency(ElementBase& dependency, bool futureOnly);
    bool hasDependants() const { return !dependants_.empty(); }

    virtual bool hasListeners() const = 0;
    virtual void notifyListeners() = 0;
    // Hands out the resumptions of coroutines waiting for this element, to be run (failing with
    // ProviderDisposedError) once the container has let go of everything.
    virtual std::vector<std::function<void()>> takeWaiters() { return {}; }

protected:
    // Runs the body for a new build; stores its value or its error, never throws.
    virtual void build(Ref ref) = 0;
    virtual void afterBuild() {}
    // Drops what belongs to the ending build (a stream subscription, a plain value).
    virtual void onTeardown() {}

    // The value was replaced outside a build: watchers are invalidated (future-only ones not
    // when the change is a settling from loading), listeners are told.
    void valueChanged(bool settledFromLoading);
    std::weak_ptr<BuildState> currentBuild() const { return build_; }

private:
    friend class kestrune::ProviderContainer;

    struct Dependant {
        ElementBase* element;
        bool futureOnly;
    };

    void teardown();

    ProviderContainer& container_;
    QString name_;
    bool dirty_ = true;
    bool building_ = false;
    bool invalidating_ = false;
    bool queued_ = false;  // waiting in the container's notification queue
    std::shared_ptr<BuildState> build_;
    std::vector<ElementBase*> dependencies_;
    std::vector<Dependant> dependants_;
};

// An element whose value (or error) has type V.
template <typename V>
class ValueElement : public ElementBase {
public:
    using ValueType = V;
    using ElementBase::ElementBase;

    // The current value, building first if needed; a body's error is rethrown.
    V get()
    {
        ensureBuilt();
        return current();
    }

    V current() const
    {
        if (error_)
            std::rethrow_exception(error_);
        if (!value_)
            throw std::logic_error(("provider " + name() + " has no value yet").toStdString());
        return *value_;
    }

    Subscription addListener(std::function<void(const V&)> onValue, std::function<void(std::exception_ptr)> onError)
    {
        std::erase_if(listeners_, [](const auto& l) { return !l->active; });
        auto listener = std::make_shared<Listener>(Listener{std::move(onValue), std::move(onError), true});
        listeners_.push_back(listener);
        std::weak_ptr<Listener> weak = listener;
        // The element may be gone before the subscription (container disposed first): only the
        // listener record is touched, and the element prunes inactive records itself.
        return Subscription([weak] {
            if (auto l = weak.lock())
                l->active = false;
        });
    }

    bool hasListeners() const override
    {
        for (const auto& l : listeners_)
            if (l->active)
                return true;
        return false;
    }

    void notifyListeners() override
    {
        std::erase_if(listeners_, [](const auto& l) { return !l->active; });
        // Copies, because a listener may change this element while the others are still called.
        const auto listeners = listeners_;
        const std::optional<V> value = value_;
        const std::exception_ptr error = error_;
        for (const auto& l : listeners) {
            if (!l->active)
                continue;
            try {
                if (error) {
                    if (l->onError)
                        l->onError(error);
                    else
                        logFailure(name(), error);
                } else if (value) {
                    l->onValue(*value);
                }
            } catch (...) {
                logFailure("a listener of " + name(), std::current_exception());
            }
        }
    }

    // The value handed out to be changed and given back at once (put back with restore(), or
    // replace()); nothing while there is none or an error stands.
    std::optional<V> take()
    {
        if (error_ || !value_)
            return std::nullopt;
        std::optional<V> taken = std::move(value_);
        value_.reset();
        return taken;
    }
    void restore(V value) { value_.emplace(std::move(value)); }

    // A new value from outside a build (a notifier replacing its state).
    void replace(V value)
    {
        store(std::move(value));
        if (!isBuilding())
            valueChanged(false);
    }

protected:
    void store(V value)
    {
        value_.emplace(std::move(value));
        error_ = nullptr;
    }
    void storeError(std::exception_ptr error)
    {
        value_.reset();
        error_ = std::move(error);
    }

    std::optional<V> value_;
    std::exception_ptr error_;

private:
    struct Listener {
        std::function<void(const V&)> onValue;
        std::function<void(std::exception_ptr)> onError;
        bool active;
    };
    std::vector<std::shared_ptr<Listener>> listeners_;
};

// A plain provider: its body's value, or its body's error for every reader.
template <typename T>
class PlainElement final : public ValueElement<T> {
public:
    using Body = std::function<T(Ref&)>;
    PlainElement(ProviderContainer& container, QString name, std::shared_ptr<const Body> body)
        : ValueElement<T>(container, std::move(name)), body_(std::move(body))
    {
    }

protected:
    void build(Ref ref) override
    {
        try {
            this->store((*body_)(ref));
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }
    void onTeardown() override
    {
        this->value_.reset();
        this->error_ = nullptr;
    }

private:
    std::shared_ptr<const Body> body_;
};

// The base of the asynchronous kinds: the value is an AsyncValue<T>, and readers may await the
// first settled result.
template <typename T>
class AsyncElement : public ValueElement<AsyncValue<T>> {
public:
    using ValueElement<AsyncValue<T>>::ValueElement;

    // A new state from outside a build (a completion, a stream event, a notifier method).
    void update(AsyncValue<T> next)
    {
        const bool fromLoading = this->value_ && this->value_->isLoading();
        const bool settles = !next.isLoading();
        this->store(std::move(next));
        if (this->isBuilding())
            return;  // part of the build in progress; its readers see it when the build returns
        std::optional<AsyncValue<T>> settled;
        if (settles)
            settled = *this->value_;
        this->valueChanged(settles && fromLoading);
        // Last, since a resumed coroutine may do anything, even end this container.
        if (settled)
            resolveWaiters(*settled);
    }

    // Completes with the data, or fails with the error, of the first state that is not loading.
    QCoro::Task<T> future()
    {
        this->ensureBuilt();
        auto waiter = std::make_shared<Waiter>();
        if (!this->value_->isLoading())
            waiter->result = *this->value_;
        else
            waiters_.push_back(waiter);
        return awaitSettled(std::move(waiter));
    }

    std::vector<std::function<void()>> takeWaiters() override
    {
        std::vector<std::function<void()>> resumes;
        for (auto& waiter : std::exchange(waiters_, {}))
            resumes.push_back([waiter] {
                waiter->disposed = true;
                waiter->resume();
            });
        return resumes;
    }

protected:
    // The state a (re)build starts in: loading, with the last value kept.
    AsyncValue<T> loadingState() const
    {
        auto loading = AsyncValue<T>::loading();
        return this->value_ ? loading.withPrevious(*this->value_) : loading;
    }
    AsyncValue<T> errorState(std::exception_ptr error) const
    {
        auto failed = AsyncValue<T>::error(std::move(error));
        return this->value_ ? failed.withPrevious(*this->value_) : failed;
    }

    // Follows a build's task to its end and applies the result, unless that build has ended by
    // then: a late completion for an invalidated or disposed state is dropped. `keepAlive` holds
    // whatever the task's frame points into (the body, the notifier) until the task is over.
    static void track(QCoro::Task<T> task, std::weak_ptr<BuildState> build, std::shared_ptr<const void> keepAlive)
    {
        trackTask(std::move(task), std::move(build), std::move(keepAlive));
    }

    void afterBuild() override
    {
        if (!this->value_->isLoading() && !waiters_.empty())
            resolveWaiters(*this->value_);
    }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::optional<AsyncValue<T>> result;
        bool disposed = false;
        void resume()
        {
            if (auto h = std::exchange(handle, nullptr))
                h.resume();
        }
    };
    // g++ 12 destroys an aggregate temporary in `co_await T{...}` twice: this awaiter has a
    // constructor and a plain pointer, and the awaiting frame owns the waiter.
    class WaiterAwaitable {
    public:
        explicit WaiterAwaitable(Waiter* waiter) : waiter_(waiter) {}
        bool await_ready() const noexcept { return waiter_->result || waiter_->disposed; }
        void await_suspend(std::coroutine_handle<> h) noexcept { waiter_->handle = h; }
        void await_resume() const noexcept {}

    private:
        Waiter* waiter_;
    };

    // Touches only the waiter record after suspending, never the element, which may be gone.
    static QCoro::Task<T> awaitSettled(std::shared_ptr<Waiter> waiter)
    {
        co_await WaiterAwaitable(waiter.get());
        if (waiter->disposed)
            throw ProviderDisposedError("the provider container was disposed while a provider was awaited");
        if (waiter->result->hasError())
            std::rethrow_exception(waiter->result->error());
        co_return *waiter->result->valueOrPrevious();
    }

    static QCoro::Task<> trackTask(QCoro::Task<T> task, std::weak_ptr<BuildState> build,
                                   std::shared_ptr<const void> keepAlive)
    {
        (void)keepAlive;  // only held, for the task's sake
        std::optional<AsyncValue<T>> result;
        try {
            result.emplace(AsyncValue<T>::data(co_await std::move(task)));
        } catch (...) {
            result.emplace(AsyncValue<T>::error(std::current_exception()));
        }
        auto live = build.lock();
        if (!live || !live->element)
            co_return;
        auto* self = static_cast<AsyncElement*>(live->element);
        self->update(result->hasError() ? self->errorState(result->error()) : std::move(*result));
    }

    void resolveWaiters(const AsyncValue<T>& settled)
    {
        for (auto& waiter : std::exchange(waiters_, {})) {
            waiter->result = settled;
            waiter->resume();
        }
    }

    std::vector<std::shared_ptr<Waiter>> waiters_;
};

// A future provider: loading until its body's task completes.
template <typename T>
class FutureElement final : public AsyncElement<T> {
public:
    using Body = std::function<QCoro::Task<T>(Ref)>;
    FutureElement(ProviderContainer& container, QString name, std::shared_ptr<const Body> body)
        : AsyncElement<T>(container, std::move(name)), body_(std::move(body))
    {
    }

protected:
    void build(Ref ref) override
    {
        this->store(this->loadingState());
        try {
            this->track((*body_)(ref), this->currentBuild(), body_);
        } catch (...) {
            this->store(this->errorState(std::current_exception()));
        }
    }

private:
    std::shared_ptr<const Body> body_;
};

// A stream provider: loading until the first event, then the last data or error; the stream
// stays subscribed until the build ends.
template <typename T>
class StreamElement final : public AsyncElement<T> {
public:
    using Body = std::function<Stream<T>(Ref&)>;
    StreamElement(ProviderContainer& container, QString name, std::shared_ptr<const Body> body)
        : AsyncElement<T>(container, std::move(name)), body_(std::move(body))
    {
    }

protected:
    void build(Ref ref) override
    {
        this->store(this->loadingState());
        try {
            stream_ = (*body_)(ref);
            // `this` is safe in the callbacks: the subscription is cancelled when the build ends,
            // which is always before the element goes.
            subscription_ =
                stream_.listen([this](const T& value) { this->update(AsyncValue<T>::data(value)); },
                               [this](std::exception_ptr error) { this->update(this->errorState(std::move(error))); });
        } catch (...) {
            this->store(this->errorState(std::current_exception()));
        }
    }
    void onTeardown() override
    {
        subscription_.cancel();
        stream_ = {};
    }

private:
    std::shared_ptr<const Body> body_;
    Stream<T> stream_;
    Subscription subscription_;
};

}  // namespace kestrune::provider_detail
