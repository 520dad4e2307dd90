#pragma once
// Notifiers: objects that own a provider's state and replace it as a whole, telling the listeners
// and watchers each time. A notifier is made once, at the first use of its provider, and kept by
// the container until it is disposed; a rebuild (invalidation, or a change of something that
// build() watched) runs build() again on the same object.

#include "platform/providers/async_value.h"
#include "platform/providers/element.h"
#include "platform/providers/ref.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kestrune {

namespace provider_detail {
template <typename N>
class NotifierElement;
template <typename N>
class AsyncNotifierElement;
}  // namespace provider_detail

class NotifierBase : public std::enable_shared_from_this<NotifierBase> {
public:
    virtual ~NotifierBase() = default;

protected:
    // The current build's ref, for the notifier's methods; its uses fail once the container is gone.
    Ref& ref() { return ref_; }
    // A method that awaits holds this across its awaits: the container may be disposed meanwhile,
    // and the object must stay valid until the method returns (its state changes then go nowhere).
    std::shared_ptr<NotifierBase> keepAlive() { return shared_from_this(); }

private:
    template <typename N>
    friend class provider_detail::NotifierElement;
    template <typename N>
    friend class provider_detail::AsyncNotifierElement;
    Ref ref_;
};

// A notifier with a synchronous state S.
template <typename S>
class Notifier : public NotifierBase {
public:
    using State = S;

    // The state at every (re)build; may watch other providers.
    virtual S build(Ref& ref) = 0;

    // The current state; rethrows build()'s error.
    S state() const
    {
        if (element_)
            return element_->current();
        if (detached_)
            return *detached_;
        throw ProviderDisposedError("notifier state read before its first build");
    }

protected:
    // Replaces the whole state; listeners are told and watchers rebuild.
    void setState(S state)
    {
        if (element_)
            element_->replace(std::move(state));
        else
            detached_ = std::move(state);
    }

    // Changes the state and tells as setState() does. The state is handed to `change` itself, not
    // a copy, so that what nobody else holds (no listener kept a copy) is changed where it is; a
    // large shared part changed by copy-on-write is then not copied whole. `change` must not read
    // state(). A failure leaves the state as `change` left it, untold.
    template <typename Change>
    void changeState(Change&& change)
    {
        std::optional<S> taken;
        if (element_)
            taken = element_->take();
        else
            taken = std::move(detached_);
        if (!taken) {
            // None yet, or build()'s error: state() tells which.
            S copy = state();
            change(copy);
            setState(std::move(copy));
            return;
        }
        try {
            change(*taken);
        } catch (...) {
            if (element_)
                element_->restore(std::move(*taken));
            else
                detached_ = std::move(taken);
            throw;
        }
        setState(std::move(*taken));
    }

private:
    template <typename N>
    friend class provider_detail::NotifierElement;
    provider_detail::ValueElement<S>* element_ = nullptr;
    std::optional<S> detached_;  // the last state, once the container is gone
};

// A notifier whose build is asynchronous and whose state is an AsyncValue<T>.
template <typename T>
class AsyncNotifier : public NotifierBase {
public:
    using Value = T;

    // The data at every (re)build; the state is loading (keeping the previous value) until it
    // completes, then its data or its error.
    virtual QCoro::Task<T> build(Ref ref) = 0;

    AsyncValue<T> state() const
    {
        if (element_)
            return element_->current();
        if (detached_)
            return *detached_;
        throw ProviderDisposedError("notifier state read before its first build");
    }

protected:
    void setState(AsyncValue<T> state)
    {
        if (element_)
            element_->update(std::move(state));
        else
            detached_ = std::move(state);
    }
    // Loading, keeping the value there was.
    void setLoading() { setState(AsyncValue<T>::loading().withPrevious(state())); }
    void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
    // The error, keeping the value there was.
    void setError(std::exception_ptr error) { setState(AsyncValue<T>::error(std::move(error)).withPrevious(state())); }

private:
    template <typename N>
    friend class provider_detail::AsyncNotifierElement;
    provider_detail::AsyncElement<T>* element_ = nullptr;
    std::optional<AsyncValue<T>> detached_;
};

// The notifier of a state provider: a value that anyone holding the notifier can set.
template <typename T>
class StateController final : public Notifier<T> {
public:
    using Initial = std::function<T(Ref&)>;
    explicit StateController(std::shared_ptr<const Initial> initial) : initial_(std::move(initial)) {}

    T build(Ref& ref) override { return (*initial_)(ref); }
    void set(T value) { this->setState(std::move(value)); }
    template <typename F>
    void update(F&& f)
    {
        this->setState(f(this->state()));
    }

private:
    std::shared_ptr<const Initial> initial_;
};

namespace provider_detail {

template <typename N>
class NotifierElement : public ValueElement<typename N::State> {
public:
    using Body = std::function<std::shared_ptr<N>()>;  // makes the notifier
    NotifierElement(ProviderContainer& container, QString name, std::shared_ptr<const Body> factory)
        : ValueElement<typename N::State>(container, std::move(name)), factory_(std::move(factory))
    {
    }
    ~NotifierElement() override
    {
        if (!notifier_)
            return;
        notifier_->element_ = nullptr;
        notifier_->detached_ = this->value_;
        notifier_->ref_ = Ref();
    }

    std::shared_ptr<N> notifier()
    {
        this->ensureBuilt();
        if (!notifier_)
            std::rethrow_exception(this->error_);  // the factory failed
        return notifier_;
    }

protected:
    void build(Ref ref) override
    {
        try {
            if (!notifier_) {
                auto made = (*factory_)();
                if (!made)
                    throw std::logic_error(("provider " + this->name() + " made no notifier").toStdString());
                notifier_ = std::move(made);
                notifier_->element_ = this;
            }
            notifier_->ref_ = ref;
            this->store(notifier_->build(ref));
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }

private:
    std::shared_ptr<const Body> factory_;
    std::shared_ptr<N> notifier_;
};

template <typename T>
class StateElement final : public NotifierElement<StateController<T>> {
public:
    using Body = typename StateController<T>::Initial;
    StateElement(ProviderContainer& container, QString name, std::shared_ptr<const Body> initial)
        : NotifierElement<StateController<T>>(
            container, std::move(name),
            std::make_shared<const typename NotifierElement<StateController<T>>::Body>(
                [initial] { return std::make_shared<StateController<T>>(initial); }))
    {
    }
};

template <typename N>
class AsyncNotifierElement final : public AsyncElement<typename N::Value> {
public:
    using Body = std::function<std::shared_ptr<N>()>;  // makes the notifier
    AsyncNotifierElement(ProviderContainer& container, QString name, std::shared_ptr<const Body> factory)
        : AsyncElement<typename N::Value>(container, std::move(name)), factory_(std::move(factory))
    {
    }
    ~AsyncNotifierElement() override
    {
        if (!notifier_)
            return;
        notifier_->element_ = nullptr;
        notifier_->detached_ = this->value_;
        notifier_->ref_ = Ref();
    }

    std::shared_ptr<N> notifier()
    {
        this->ensureBuilt();
        if (!notifier_)
            std::rethrow_exception(this->value_->error());  // the factory failed
        return notifier_;
    }

protected:
    void build(Ref ref) override
    {
        this->store(this->loadingState());
        try {
            if (!notifier_) {
                auto made = (*factory_)();
                if (!made)
                    throw std::logic_error(("provider " + this->name() + " made no notifier").toStdString());
                notifier_ = std::move(made);
                notifier_->element_ = this;
            }
            notifier_->ref_ = ref;
            // The build coroutine runs on the notifier object: keep it until the coroutine ends.
            this->track(notifier_->build(ref), this->currentBuild(), notifier_);
        } catch (...) {
            this->store(this->errorState(std::current_exception()));
        }
    }

private:
    std::shared_ptr<const Body> factory_;
    std::shared_ptr<N> notifier_;
};

}  // namespace provider_detail
}  // namespace kestrune
