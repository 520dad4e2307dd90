#pragma once
// A map from text to any JSON value (a JSON object), kept as received. Equality and hash are deep
// and ignore key order; the object itself keeps its order for writing and for the text form.

#include "platform/records/json_value.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstddef>
#include <string_view>

namespace kestrune {

class JsonMap {
public:
    JsonMap() = default;
    // Fails with a TypeError unless `object` is a JSON object.
    explicit JsonMap(nlohmann::ordered_json object);

    const nlohmann::ordered_json& json() const { return object_; }
    // The value under a key, or nullptr.
    const nlohmann::ordered_json* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    qsizetype size() const { return static_cast<qsizetype>(object_.size()); }
    bool isEmpty() const { return object_.empty(); }

    QString toString() const { return records::jsonText(object_); }
    nlohmann::ordered_json toJson() const { return object_; }
    static JsonMap fromJson(const nlohmann::ordered_json& json) { return JsonMap(json); }

    friend bool operator==(const JsonMap& a, const JsonMap& b) { return records::jsonEqual(a.object_, b.object_); }

private:
    nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
};

inline size_t qHash(const JsonMap& value, size_t seed = 0) noexcept
{
    return records::jsonHash(value.json(), seed);
}

}  // namespace kestrune
