/*
 * Each optional reader looks its member up through present(), checks its kind, then converts it or
 * returns a pointer into the caller's JSON. A failed check ends in wrongType(), which always
 * throws, so the code after it can rely on the kind. Returned pointers and references last only
 * while that JSON lives unchanged.
 */
#include "core/network/github_object_reader.h"

#include "platform/records/errors.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kestrune {

void GitHubObjectReader::wrongType(const char* key, const char* expected, const Json& found) const
{
    throw TypeError(QStringLiteral("Expected \"%1\" to be %2 in GitHub's answer, found %3")
                        .arg(QLatin1StringView(key), QLatin1StringView(expected), kindName_(found)));
}

const GitHubObjectReader::Json& GitHubObjectReader::requireObject(const Json& value, const char* what) const
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("Expected %1 in GitHub's answer to be an object, found %2")
                            .arg(QLatin1StringView(what), kindName_(value)));
    return value;
}

const GitHubObjectReader::Json* GitHubObjectReader::present(const Json& object, const char* key)
{
    // find() gives end() on a value that is not an object, so an array here reads as lacking the
    // member; call requireObject() first where that matters.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> GitHubObjectReader::optionalText(const Json& object, const char* key) const
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text", *value);
    return QString::fromStdString(value->get<std::string>());
}

const GitHubObjectReader::Json* GitHubObjectReader::optionalObject(const Json& object, const char* key) const
{
    const Json* value = present(object, key);
    if (value && !value->is_object())
        wrongType(key, "an object", *value);
    return value;
}

std::optional<qint64> GitHubObjectReader::optionalInteger(const Json& object, const char* key) const
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    // is_number_integer() also holds for unsigned values, which the parser makes of non-negative
    // numbers, so those are left to the range check below.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        // 9223372036854775807 passes; 9223372036854775808 falls through to the error, as does 1.0,
        // which is stored as a float.
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(n);
    }
    wrongType(key, "a whole number", *value);
}

}  // namespace kestrune
