#pragma once
// The per-field operations that generated records are built from: equality, hash, text form, JSON
// writing and JSON reading, as one overload set over the field types records may hold (text,
// integers, reals, booleans, date-times, JSON values, JSON maps, optionals, lists, ordered maps,
// enumerations and other records). Generated code calls these; hand-written code rarely needs to.

#include "platform/records/date_time.h"
#include "platform/records/errors.h"
#include "platform/records/json_map.h"
#include "platform/records/json_value.h"
#include "platform/records/ordered_map.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kestrune::records {

// Boost-style combination of a running hash with one more value.
constexpr size_t combine(size_t seed, size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b9U + (seed << 6) + (seed >> 2));
}

// A constructor argument without a default: leaving it out of a designated initializer does not
// compile, because Required has no default constructor.
template <typename T>
struct Required {
    // clang-format 14 takes requires-expressions and clauses apart: these keep their own layout.
    // clang-format off
    template <typename U>
        requires std::is_convertible_v<U &&, T>
    Required(U&& given) : value(std::forward<U>(given))  // NOLINT: implicit on purpose
    // clang-format on
    {
    }
    T value;
};

// Shortest decimal text that reads back as the same double, with ".0" on whole numbers
// ("1.0", "-0.6", "0.375"); never exponent notation; "NaN", "Infinity", "-Infinity".
QString realText(double value);

// "null", "boolean", "number", "string", "array" or "object".
QString jsonTypeName(const nlohmann::ordered_json& value);

// A refused value as an error message quotes it: the text, or a JSON value's compact text, cut to
// its first 60 characters followed by "..." when longer, so that a huge value never fills a message.
QString quotedValue(const QString& text);
QString quotedValue(const nlohmann::ordered_json& value);

// Fails with a TypeError unless `json` is an object; `what` names the record being read.
void requireObject(const nlohmann::ordered_json& json, const char* what);

// TypeError for a key holding the wrong kind of value (`expected` says what it should hold).
[[noreturn]] void throwWrongType(std::string_view key, const char* expected, const nlohmann::ordered_json& found);

// clang-format 14 takes requires-expressions and clauses apart: these keep their own layout.
// clang-format off
template <typename T>
concept HasTextForm = requires(const T& value) {
    { value.toString() } -> std::convertible_to<QString>;
};
template <typename T>
concept JsonWritable = requires(const T& value) {
    { value.toJson() } -> std::convertible_to<nlohmann::ordered_json>;
};
template <typename T>
concept JsonReadable = requires(const nlohmann::ordered_json& json) {
    { T::fromJson(json) } -> std::convertible_to<T>;
};
// A generated enumeration: a name per value and a reading by name.
template <typename T>
concept NamedEnum = requires(const T& value, const QString& name) {
    { value.name() } -> std::convertible_to<QString>;
    { T::fromName(name) } -> std::convertible_to<T>;
    T::values();
};
// clang-format on

// ---- declarations first, so that the templates below find every overload --------------------

inline bool equal(const QDateTime& a, const QDateTime& b)
{
    return sameDateTime(a, b);
}
inline bool equal(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b)
{
    return jsonEqual(a, b);
}
template <typename T>
bool equal(const T& a, const T& b);
template <typename T>
bool equal(const std::optional<T>& a, const std::optional<T>& b);
template <typename T>
bool equal(const QList<T>& a, const QList<T>& b);
template <typename K, typename V>
bool equal(const OrderedMap<K, V>& a, const OrderedMap<K, V>& b);

inline size_t hashOf(const QDateTime& value, size_t seed)
{
    return dateTimeHash(value, seed);
}
inline size_t hashOf(const nlohmann::ordered_json& value, size_t seed)
{
    return jsonHash(value, seed);
}
template <typename T>
size_t hashOf(const T& value, size_t seed);
template <typename T>
size_t hashOf(const std::optional<T>& value, size_t seed);
template <typename T>
size_t hashOf(const QList<T>& value, size_t seed);
template <typename K, typename V>
size_t hashOf(const OrderedMap<K, V>& value, size_t seed);

inline QString text(const QString& value)
{
    return value;
}
inline QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString text(double value)
{
    return realText(value);
}
inline QString text(const QDateTime& value)
{
    return dateTimeText(value);
}
inline QString text(const nlohmann::ordered_json& value)
{
    return jsonText(value);
}
template <std::integral T>
QString text(T value);
template <HasTextForm T>
QString text(const T& value);
template <typename T>
QString text(const std::optional<T>& value);
template <typename T>
QString text(const QList<T>& value);
template <typename K, typename V>
QString text(const OrderedMap<K, V>& value);

inline nlohmann::ordered_json toJson(const QString& value)
{
    return value.toStdString();
}
inline nlohmann::ordered_json toJson(bool value)
{
    return value;
}
inline nlohmann::ordered_json toJson(double value)
{
    return value;
}
nlohmann::ordered_json toJson(const QDateTime& value);
inline nlohmann::ordered_json toJson(const nlohmann::ordered_json& value)
{
    return value;
}
template <std::integral T>
nlohmann::ordered_json toJson(T value);
template <JsonWritable T>
nlohmann::ordered_json toJson(const T& value);
template <typename T>
nlohmann::ordered_json toJson(const std::optional<T>& value);
template <typename T>
nlohmann::ordered_json toJson(const QList<T>& value);
template <typename K, typename V>
nlohmann::ordered_json toJson(const OrderedMap<K, V>& value);

// Map keys in JSON: text as it is, enumeration values by name.
inline std::string jsonKey(const QString& key)
{
    return key.toStdString();
}
template <NamedEnum K>
std::string jsonKey(const K& key)
{
    return key.name().toStdString();
}

// Reading one value that was found under `key` (a JSON null when the key is missing).
template <typename T>
struct JsonReader;

// Reads the value under `key` of a JSON object; a missing key reads like null, so that it fails
// for required fields and gives an absent value for nullable ones.
template <typename T>
T readField(const nlohmann::ordered_json& object, std::string_view key);

// ---- equality ---------------------------------------------------------------------------------

template <typename T>
bool equal(const T& a, const T& b)
{
    return a == b;
}

template <typename T>
bool equal(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a.has_value() || records::equal(*a, *b);
}

template <typename T>
bool equal(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!records::equal(a[i], b[i]))
            return false;
    }
    return true;
}

template <typename K, typename V>
bool equal(const OrderedMap<K, V>& a, const OrderedMap<K, V>& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& entry : a) {
        const V* other = b.find(entry.first);
        if (!other || !records::equal(entry.second, *other))
            return false;
    }
    return true;
}

// ---- hash ---------------------------------------------------------------------------------------

template <typename T>
size_t hashOf(const T& value, size_t seed)
{
    using ::qHash;
    return qHash(value, seed);
}

template <typename T>
size_t hashOf(const std::optional<T>& value, size_t seed)
{
    return value ? combine(records::hashOf(*value, seed), 1U) : combine(seed, 0U);
}

template <typename T>
size_t hashOf(const QList<T>& value, size_t seed)
{
    size_t hash = combine(seed, static_cast<size_t>(value.size()));
    for (const T& element : value)
        hash = combine(hash, records::hashOf(element, seed));
    return hash;
}

template <typename K, typename V>
size_t hashOf(const OrderedMap<K, V>& value, size_t seed)
{
    // A sum over the entries: equal maps hash alike whatever their order.
    size_t hash = combine(seed, static_cast<size_t>(value.size()));
    size_t sum = 0;
    for (const auto& entry : value)
        sum += combine(records::hashOf(entry.first, seed), records::hashOf(entry.second, seed));
    return combine(hash, sum);
}

// ---- text form ----------------------------------------------------------------------------------

template <std::integral T>
QString text(T value)
{
    return QString::number(value);
}

template <HasTextForm T>
QString text(const T& value)
{
    return value.toString();
}

template <typename T>
QString text(const std::optional<T>& value)
{
    return value ? records::text(*value) : QStringLiteral("null");
}

template <typename T>
QString text(const QList<T>& value)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        out += records::text(value[i]);
    }
    return out + QLatin1Char(']');
}

template <typename K, typename V>
QString text(const OrderedMap<K, V>& value)
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& entry : value) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += records::text(entry.first) + QStringLiteral(": ") + records::text(entry.second);
    }
    return out + QLatin1Char('}');
}

// ---- JSON writing -------------------------------------------------------------------------------

template <std::integral T>
nlohmann::ordered_json toJson(T value)
{
    return value;
}

template <JsonWritable T>
nlohmann::ordered_json toJson(const T& value)
{
    return value.toJson();
}

template <typename T>
nlohmann::ordered_json toJson(const std::optional<T>& value)
{
    return value ? records::toJson(*value) : nlohmann::ordered_json(nullptr);
}

template <typename T>
nlohmann::ordered_json toJson(const QList<T>& value)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const T& element : value)
        array.push_back(records::toJson(element));
    return array;
}

template <typename K, typename V>
nlohmann::ordered_json toJson(const OrderedMap<K, V>& value)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& entry : value)
        object[records::jsonKey(entry.first)] = records::toJson(entry.second);
    return object;
}

// ---- JSON reading -------------------------------------------------------------------------------

// Records, plain classes, enumerations and JSON maps read themselves. An enumeration also reads a
// null itself (its message lists the supported names); everything else must be a JSON object.
template <typename T>
struct JsonReader {
    static T read(const nlohmann::ordered_json& value, std::string_view key) requires JsonReadable<T>
    {
        if constexpr (!NamedEnum<T>) {
            if (!value.is_object())
                throwWrongType(key, "an object", value);
        }
        return T::fromJson(value);
    }
};

template <>
struct JsonReader<QString> {
    static QString read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (!value.is_string())
            throwWrongType(key, "text", value);
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
};

template <>
struct JsonReader<bool> {
    static bool read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (!value.is_boolean())
            throwWrongType(key, "a boolean", value);
        return value.get<bool>();
    }
};

// clang-format 14 takes requires-expressions and clauses apart: these keep their own layout.
// clang-format off
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonReader<T> {
    // clang-format on
    static T read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::make_unsigned_t<T>>(std::numeric_limits<T>::max()))
                return static_cast<T>(number);
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            if (std::in_range<T>(number))
                return static_cast<T>(number);
        } else {
            throwWrongType(key, "an integer", value);
        }
        throwWrongType(key, "an integer in range", value);
    }
};

template <>
struct JsonReader<double> {
    static double read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (!value.is_number())
            throwWrongType(key, "a number", value);
        return value.get<double>();
    }
};

template <>
struct JsonReader<QDateTime> {
    static QDateTime read(const nlohmann::ordered_json& value, std::string_view key);
};

// Any JSON value, null included.
template <>
struct JsonReader<nlohmann::ordered_json> {
    static nlohmann::ordered_json read(const nlohmann::ordered_json& value, std::string_view) { return value; }
};

template <typename T>
struct JsonReader<std::optional<T>> {
    static std::optional<T> read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (value.is_null())
            return std::nullopt;
        return JsonReader<T>::read(value, key);
    }
};

template <typename T>
struct JsonReader<QList<T>> {
    static QList<T> read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (!value.is_array())
            throwWrongType(key, "an array", value);
        QList<T> list;
        list.reserve(static_cast<qsizetype>(value.size()));
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string where = std::string(key) + '[' + std::to_string(i) + ']';
            list.append(JsonReader<T>::read(value[i], where));
        }
        return list;
    }
};

template <typename K, typename V>
struct JsonReader<OrderedMap<K, V>> {
    static OrderedMap<K, V> read(const nlohmann::ordered_json& value, std::string_view key)
    {
        if (!value.is_object())
            throwWrongType(key, "an object", value);
        OrderedMap<K, V> map;
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string where = std::string(key) + '.' + it.key();
            const QString name = QString::fromStdString(it.key());
            if constexpr (std::is_same_v<K, QString>)
                map.insert(name, JsonReader<V>::read(*it, where));
            else
                map.insert(K::fromName(name), JsonReader<V>::read(*it, where));
        }
        return map;
    }
};

template <typename T>
T readField(const nlohmann::ordered_json& object, std::string_view key)
{
    static const nlohmann::ordered_json missing;
    const auto it = object.find(std::string(key));
    return JsonReader<T>::read(it == object.end() ? missing : *it, key);
}

}  // namespace kestrune::records
