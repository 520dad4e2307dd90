/*
 * Builds a provider's value on demand and tears it down again when something it watches changes.
 * ensureBuilt() runs the body under a fresh BuildState, and invalidate() ends that build after
 * those of its dependants. Elements with listeners then wait in the container's queue until
 * flush() rebuilds and tells them. A Ref reaches its element through the BuildState, so clearing
 * that pointer cuts off everything left from an ended build.
 */
#include "platform/providers/element.h"

#include "platform/async/task.h"
#include "platform/providers/container.h"

#include <algorithm>

namespace kestrune::provider_detail {

namespace {
// Clears a flag however the scope is left.
struct FlagReset {
    bool& flag;
    ~FlagReset() { flag = false; }
};
}  // namespace

void logFailure(const QString& what, std::exception_ptr error)
{
    log::console("[Providers] " + what + " failed: " + async::describe(error));
}

ElementBase::ElementBase(ProviderContainer& container, QString name) : container_(container), name_(std::move(name)) {}

ElementBase::~ElementBase() = default;

void ElementBase::ensureBuilt()
{
    // Tested before dirty_, which is already false during a build: a cycle would otherwise pass as
    // built and read a missing value.
    if (building_)
        throw std::logic_error(("provider " + name_ + " depends on itself").toStdString());
    if (!dirty_)
        return;
    if (container_.isDisposing())
        throw ProviderDisposedError(("provider " + name_ + " used while its container is disposed").toStdString());
    dirty_ = false;
    build_ = std::make_shared<BuildState>();
    build_->element = this;
    {
        building_ = true;
        FlagReset reset{building_};
        build(Ref(build_));
    }
    // Runs with building_ cleared, so a coroutine resumed here can read this element.
    afterBuild();
}

void ElementBase::invalidate()
{
    if (dirty_ || invalidating_)
        return;
    if (building_)
        throw std::logic_error(("provider " + name_ + " changed while it was being built").toStdString());
    invalidating_ = true;
    FlagReset reset{invalidating_};
    // Dependants first: their clean-up may still use what this build made.
    const auto dependants = dependants_;
    // Walks a copy, because each dependant's teardown erases its entry from dependants_.
    for (const auto& d : dependants)
        d.element->invalidate();
    teardown();
    dirty_ = true;
    if (hasListeners())
        container_.schedule(*this);
}

void ElementBase::dispose()
{
    teardown();
    dirty_ = true;
}

void ElementBase::addDependency(ElementBase& dependency, bool futureOnly)
{
    if (&dependency == this)
        throw std::logic_error(("provider " + name_ + " watches itself").toStdString());
    auto& list = dependency.dependants_;
    auto it = std::find_if(list.begin(), list.end(), [this](const Dependant& d) { return d.element == this; });
    if (it != list.end()) {
        // The stricter watch wins: watch() then watchFuture() gives false && true, so settling
        // still ends this build.
        it->futureOnly = it->futureOnly && futureOnly;
        return;
    }
    list.push_back({this, futureOnly});
    dependencies_.push_back(&dependency);
}

void ElementBase::valueChanged(bool settledFromLoading)
{
    const auto dependants = dependants_;
    // A future-only watcher gets loading to data through its awaited future; a later data to data
    // change does invalidate it.
    for (const auto& d : dependants)
        if (!(settledFromLoading && d.futureOnly))
            d.element->invalidate();
    container_.schedule(*this);
    container_.flush();
}

void ElementBase::teardown()
{
    // The local pointer keeps the record alive while its clean-ups run.
    auto build = std::exchange(build_, nullptr);
    if (build)
        build->element = nullptr;  // from now on late completions and kept Refs are stale
    for (auto* dependency : dependencies_)
        std::erase_if(dependency->dependants_, [this](const Dependant& d) { return d.element == this; });
    dependencies_.clear();
    onTeardown();
    if (!build)
        return;
    build->subscriptions.clear();
    auto disposers = std::move(build->disposers);
    // Last registered runs first, and one that throws does not stop the rest.
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            logFailure("a clean-up of " + name_, std::current_exception());
        }
    }
}

}  // namespace kestrune::provider_detail

namespace kestrune {

provider_detail::ElementBase& Ref::self() const
{
    if (!build_ || !build_->element)
        throw ProviderDisposedError("a provider's ref was used after its build ended");
    return *build_->element;
}

void Ref::invalidateSelf()
{
    // Held as a reference, since self() would throw once invalidate() has ended the build.
    auto& me = self();
    me.invalidate();
    me.container().flush();
}

void Ref::onDispose(std::function<void()> callback)
{
    // Called only for its throw: a callback added to an ended build would never run.
    self();
    build_->disposers.push_back(std::move(callback));
}

ProviderContainer& Ref::container() const
{
    return self().container();
}

bool Ref::mounted() const
{
    return build_ && build_->element;
}

}  // namespace kestrune
