#include "platform/providers/container.h"

#include <algorithm>
#include <stdexcept>

namespace kestrune {

using provider_detail::ElementBase;

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides)
{
    for (auto& o : overrides)
        if (!overrides_.emplace(o.provider, std::move(o.body)).second)
            throw std::invalid_argument("a provider is overridden twice in one container");
}

ProviderContainer::~ProviderContainer()
{
    disposing_ = true;
    queue_.clear();

    // Repeatedly end the newest build that nothing watches any more, so that dependants always go
    // before what they depend on. A dirty element has no dependants left. Only a dependency cycle
    // (which fails its builds) could leave none free; then the newest goes.
    std::vector<ElementBase*> remaining = created_;
    std::vector<ElementBase*> order;
    order.reserve(remaining.size());
    while (!remaining.empty()) {
        auto free =
            std::find_if(remaining.rbegin(), remaining.rend(), [](ElementBase* e) { return !e->hasDependants(); });
        auto pos = free == remaining.rend() ? std::prev(remaining.end()) : std::prev(free.base());
        ElementBase* e = *pos;
        remaining.erase(pos);
        e->dispose();
        order.push_back(e);
    }

    std::vector<std::function<void()>> waiters;
    for (auto* e : order)
        for (auto& w : e->takeWaiters())
            waiters.push_back(std::move(w));

    // Values and notifiers are released in the same order.
    std::unordered_map<ElementBase*, std::unique_ptr<ElementBase>> owned;
    for (auto& [key, element] : elements_)
        owned.emplace(element.get(), std::move(element));
    elements_.clear();
    created_.clear();
    for (auto* e : order)
        owned[e].reset();

    // Coroutines awaiting a future fail only now, when nothing they could reach is left.
    for (auto& resume : waiters)
        resume();
}

void ProviderContainer::schedule(ElementBase& element)
{
    if (disposing_ || element.queued_)
        return;
    element.queued_ = true;
    queue_.push_back(&element);
}

void ProviderContainer::flush()
{
    if (flushing_ || disposing_)
        return;
    flushing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{flushing_};
    // By index: telling listeners may queue more elements.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        ElementBase* e = queue_[i];
        e->queued_ = false;
        if (!e->hasListeners())
            continue;
        try {
            e->ensureBuilt();  // an invalidated element that someone listens to rebuilds now
        } catch (...) {
            provider_detail::logFailure("rebuilding " + e->name(), std::current_exception());
            continue;
        }
        e->notifyListeners();
    }
    queue_.clear();
}

void ProviderContainer::invalidate(const FamilyGroup& group, const QString& id)
{
    for (const void* family : group.families_) {
        if (ElementBase* existing = find({family, id})) {
            existing->invalidate();
            flush();
        }
    }
}

ElementBase* ProviderContainer::find(const provider_detail::ProviderKey& key) const
{
    auto it = elements_.find(key);
    return it == elements_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const void> ProviderContainer::overrideFor(const void* provider) const
{
    auto it = overrides_.find(provider);
    return it == overrides_.end() ? nullptr : it->second;
}

ElementBase& ProviderContainer::adopt(provider_detail::ProviderKey key, std::unique_ptr<ElementBase> element)
{
    ElementBase* raw = element.get();
    elements_.emplace(std::move(key), std::move(element));
    created_.push_back(raw);
    return *raw;
}

}  // namespace kestrune
