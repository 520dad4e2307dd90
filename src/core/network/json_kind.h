#pragma once
// The kind of a JSON value in words, for errors about answers of an unexpected shape.

#include <QString>
#include <nlohmann/json.hpp>

namespace kestrune {

inline QString jsonKind(const nlohmann::ordered_json& value)
{
    if (value.is_object())
        return QStringLiteral("an object");
    if (value.is_array())
        return QStringLiteral("a list");
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_string())
        return QStringLiteral("a text");
    if (value.is_boolean())
        return QStringLiteral("a boolean");
    return QStringLiteral("a number");
}

}  // namespace kestrune
