#pragma once
// What a provider's body and a notifier see of the container: watching, reading and listening to
// other providers, invalidating them, and clean-up for the current build. A Ref is a cheap handle
// to one build; once that build is over (rebuilt or disposed) every use fails with
// ProviderDisposedError instead of reaching freed state, so a coroutine may keep its copy.

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kestrune {

class FamilyGroup;
class ProviderContainer;

namespace provider_detail {
class ElementBase;
struct BuildState;
}  // namespace provider_detail

// Raised when a Ref, a notifier's ref or a provider future is used after its provider was rebuilt
// or its container disposed.
class ProviderDisposedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Ref {
public:
    // An empty ref, as a notifier holds before its first build; every use fails.
    Ref() = default;

    // The provider's current value; this provider is rebuilt when that one changes.
    template <typename P>
    auto watch(const P& provider);

    // The provider's current value, without a dependency.
    template <typename P>
    auto read(const P& provider);

    // The first settled result (data or error) of an asynchronous provider. This provider is
    // rebuilt when that one starts over or changes after settling, not by the settling itself.
    template <typename P>
    auto watchFuture(const P& provider);

    // The notifier object of a notifier or state provider, without a dependency.
    template <typename P>
    auto notifier(const P& provider);

    // Calls `onValue` (or `onError` for a failed plain body) on every change of the provider,
    // until this build ends.
    template <typename P, typename OnValue>
    void listen(const P& provider, OnValue onValue, std::function<void(std::exception_ptr)> onError = {});

    template <typename P>
    void invalidate(const P& provider);
    void invalidate(const FamilyGroup& group, const QString& id);
    void invalidateSelf();

    // Runs when this build ends: before a rebuild, and when the container is disposed. Callbacks
    // run in reverse order of registration, like destructors.
    void onDispose(std::function<void()> callback);

    // False once this build is over.
    bool mounted() const;

    // The container this build belongs to; it outlives every value it made (for objects such as
    // screens' view models that read providers long after the build that made them).
    ProviderContainer& container() const;

private:
    friend class provider_detail::ElementBase;
    explicit Ref(std::shared_ptr<provider_detail::BuildState> build) : build_(std::move(build)) {}
    provider_detail::ElementBase& self() const;

    std::shared_ptr<provider_detail::BuildState> build_;
};

}  // namespace kestrune
