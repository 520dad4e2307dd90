/*
 * Keeps screen entries in a map keyed by id, from which the route table looks them up.
 */
#include "core/routing/screen_registry.h"

#include <QMetaEnum>

namespace kestrune {

QString screenName(ScreenId id)
{
    return QString::fromLatin1(QMetaEnum::fromType<ScreenId>().valueToKey(static_cast<int>(id)));
}

void ScreenRegistry::add(ScreenEntry entry)
{
    // Copied first, since entry is moved from in the same call that needs the id.
    const ScreenId id = entry.id;
    entries_.insert_or_assign(id, std::move(entry));
}

void ScreenRegistry::add(const QList<ScreenEntry>& entries)
{
    for (const ScreenEntry& entry : entries)
        add(entry);
}

const ScreenEntry* ScreenRegistry::find(ScreenId id) const
{
    const auto it = entries_.find(id);
    // The pointer refers into the map, so it lasts no longer than the registry.
    return it == entries_.end() ? nullptr : &it->second;
}

const Provider<std::shared_ptr<const ScreenRegistry>> screenRegistryProvider{
    "screenRegistryProvider", [](Ref&) { return std::make_shared<const ScreenRegistry>(); }};

}  // namespace kestrune
