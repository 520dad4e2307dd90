/*
 * Refuses anything but a JSON object on construction, so that lookups by key can rely on it.
 */
#include "platform/records/json_map.h"

#include "platform/records/errors.h"

#include <string>

namespace kestrune {

JsonMap::JsonMap(nlohmann::ordered_json object) : object_(std::move(object))
{
    if (!object_.is_object())
        throw TypeError(QStringLiteral("Expected a JSON object, found ") + QString::fromUtf8(object_.type_name()));
}

const nlohmann::ordered_json* JsonMap::find(std::string_view key) const
{
    auto it = object_.find(std::string(key));
    // Points into object_, so it must not outlive this map.
    return it == object_.end() ? nullptr : &*it;
}

}  // namespace kestrune
