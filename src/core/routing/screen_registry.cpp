#include "core/routing/screen_registry.h"

namespace kestrune {

ScreenRegistry& ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

std::optional<ScreenEntry> ScreenRegistry::find(const QString& name) const
{
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd())
        return std::nullopt;
    return *it;
}

}  // namespace kestrune
