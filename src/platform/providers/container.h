#pragma once
// The provider container: owns the state of every provider used through it, for as long as it
// lives. States are made on first use; `invalidate` ends one (and those watching it) so that it
// is made again, at once when someone listens, else on the next read. Everything runs on the one
// UI event loop; nothing here is thread-safe.

#include "platform/async/stream.h"
#include "platform/providers/element.h"
#include "platform/providers/provider.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kestrune {

class ProviderContainer {
public:
    // Overrides replace the body of the providers they name, in this container only.
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
    // Disposes every state, dependants before what they depend on; coroutines still awaiting a
    // provider's future then fail with ProviderDisposedError.
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The current value; a plain body's error is rethrown, an asynchronous one is an AsyncValue.
    template <typename P>
    auto read(const P& provider);

    // Calls `onValue` with each new value (or `onError` with a plain body's new error) until the
    // subscription ends. Listening makes the provider if needed; call read() for the value now.
    template <typename P>
    Subscription listen(const P& provider, std::function<void(const typename P::Element::ValueType&)> onValue,
                        std::function<void(std::exception_ptr)> onError = {});

    template <typename P>
    void invalidate(const P& provider);
    // Invalidates the `id` member of every family in the group, one after another in the order
    // they joined, as invalidate() would each.
    void invalidate(const FamilyGroup& group, const QString& id);

    // The notifier object of a notifier, asynchronous-notifier or state provider.
    template <typename P>
    auto notifier(const P& provider);

    // The first settled result of an asynchronous provider: its data, or its error thrown.
    template <typename P>
    auto future(const P& provider);

private:
    friend class Ref;
    friend class provider_detail::ElementBase;

    // The container's record of a provider, made on first use.
    template <typename P>
    typename P::Element& element(const P& provider);

    bool isDisposing() const { return disposing_; }
    // Queues an element whose listeners are to be told; flush() tells them (and rebuilds those
    // that were invalidated first).
    void schedule(provider_detail::ElementBase& element);
    void flush();

    provider_detail::ElementBase* find(const provider_detail::ProviderKey& key) const;
    std::shared_ptr<const void> overrideFor(const void* provider) const;
    provider_detail::ElementBase& adopt(provider_detail::ProviderKey key,
                                        std::unique_ptr<provider_detail::ElementBase> element);

    std::unordered_map<const void*, std::shared_ptr<const void>> overrides_;
    std::unordered_map<provider_detail::ProviderKey, std::unique_ptr<provider_detail::ElementBase>,
                       provider_detail::ProviderKeyHash>
        elements_;
    std::vector<provider_detail::ElementBase*> created_;  // in order of creation
    std::vector<provider_detail::ElementBase*> queue_;
    bool flushing_ = false;
    bool disposing_ = false;
};

template <typename P>
typename P::Element& ProviderContainer::element(const P& provider)
{
    auto key = provider.key();
    if (auto* existing = find(key))
        return static_cast<typename P::Element&>(*existing);
    if (disposing_)
        throw ProviderDisposedError("provider used while its container is disposed");
    auto made = provider.createElement(*this, overrideFor(key.provider));
    return static_cast<typename P::Element&>(adopt(std::move(key), std::move(made)));
}

template <typename P>
auto ProviderContainer::read(const P& provider)
{
    return element(provider).get();
}

template <typename P>
Subscription ProviderContainer::listen(const P& provider,
                                       std::function<void(const typename P::Element::ValueType&)> onValue,
                                       std::function<void(std::exception_ptr)> onError)
{
    auto& e = element(provider);
    auto subscription = e.addListener(std::move(onValue), std::move(onError));
    e.ensureBuilt();
    return subscription;
}

template <typename P>
void ProviderContainer::invalidate(const P& provider)
{
    if (auto* existing = find(provider.key())) {
        existing->invalidate();
        flush();
    }
}

template <typename P>
auto ProviderContainer::notifier(const P& provider)
{
    return element(provider).notifier();
}

template <typename P>
auto ProviderContainer::future(const P& provider)
{
    return element(provider).future();
}

// Ref's members need the container complete; they live here so that one include gives all.

template <typename P>
auto Ref::watch(const P& provider)
{
    auto& me = self();
    auto& dependency = me.container().element(provider);
    // Recorded before reading, so that a failing dependency still rebuilds this one when it is
    // invalidated.
    me.addDependency(dependency, false);
    return dependency.get();
}

template <typename P>
auto Ref::read(const P& provider)
{
    return self().container().read(provider);
}

template <typename P>
auto Ref::watchFuture(const P& provider)
{
    auto& me = self();
    auto& dependency = me.container().element(provider);
    me.addDependency(dependency, true);
    return dependency.future();
}

template <typename P>
auto Ref::notifier(const P& provider)
{
    return self().container().notifier(provider);
}

template <typename P, typename OnValue>
void Ref::listen(const P& provider, OnValue onValue, std::function<void(std::exception_ptr)> onError)
{
    auto& me = self();
    build_->subscriptions.push_back(me.container().listen(provider, std::move(onValue), std::move(onError)));
}

template <typename P>
void Ref::invalidate(const P& provider)
{
    self().container().invalidate(provider);
}

inline void Ref::invalidate(const FamilyGroup& group, const QString& id)
{
    self().container().invalidate(group, id);
}

}  // namespace kestrune
