/*
 * Walks JSON values recursively to compare, hash and print them. jsonEqual and jsonHash belong
 * together: both ignore the key order of objects, respect the order of arrays and take numbers by
 * value, so a change to what counts as equal needs the same change in the hash. jsonText instead
 * follows the stored order and keeps integers and reals apart, so equal values may print
 * differently: 1 gives "1" and 1.0 gives "1.0".
 */
#include "platform/records/json_value.h"

#include "platform/records/field_support.h"

#include <QHashFunctions>

#include <algorithm>
#include <vector>

namespace kestrune::records {

bool jsonEqual(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b)
{
    // The library's == compares ordered_json objects in stored order, so objects are matched by
    // key here, at every depth: {"a": 1, "b": 2} equals {"b": 2, "a": 1}.
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        // Keys are unique within an object, so with equal sizes it is enough to find each key of a
        // in b.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonEqual(*it, *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    // Scalars: nlohmann compares numbers by value across integer and floating kinds.
    return a == b;
}

size_t jsonHash(const nlohmann::ordered_json& value, size_t seed)
{
    using ::qHash;  // kestrune's own overloads would hide Qt's
    using nlohmann::ordered_json;
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded: return combine(seed, 0x6e756c6cU);
    case ordered_json::value_t::boolean: return qHash(value.get<bool>(), seed);
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        // Numbers that compare equal must hash alike, whatever their kind.
        return qHash(value.get<double>(), seed);
    case ordered_json::value_t::string: {
        const std::string& text = value.get_ref<const std::string&>();
        return qHash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), seed);
    }
    // Only the length is hashed: equal binaries still hash alike, and those of the same length
    // collide and are told apart by jsonEqual.
    case ordered_json::value_t::binary: return combine(seed, value.get_binary().size());
    case ordered_json::value_t::array: {
        // Arrays and objects start from different constants, so an empty array and an empty object
        // get different hashes.
        size_t hash = combine(seed, 0x5b5dU);
        for (const auto& element : value)
            hash = combine(hash, jsonHash(element, seed));
        return hash;
    }
    case ordered_json::value_t::object: {
        // Over the keys in sorted order, so that the stored order does not matter.
        std::vector<const std::string*> keys;
        keys.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            keys.push_back(&it.key());
        // Compares the strings pointed to; sorting by address would give equal objects different
        // orders and so different hashes.
        std::sort(keys.begin(), keys.end(), [](const std::string* x, const std::string* y) { return *x < *y; });
        size_t hash = combine(seed, 0x7b7dU);
        for (const std::string* key : keys) {
            // Key and value are folded in one after the other, so swapping the values of two keys
            // normally changes the hash.
            hash = combine(hash, qHash(QByteArrayView(key->data(), static_cast<qsizetype>(key->size())), seed));
            hash = combine(hash, jsonHash(value.at(*key), seed));
        }
        return hash;
    }
    }
    return seed;
}

QString jsonText(const nlohmann::ordered_json& value)
{
    using nlohmann::ordered_json;
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded: return QStringLiteral("null");
    case ordered_json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Integers are not routed through double, which would lose digits above 2^53: 9007199254740993
    // would print as 9007199254740992.
    case ordered_json::value_t::number_integer: return QString::number(value.get<qint64>());
    case ordered_json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case ordered_json::value_t::number_float: return realText(value.get<double>());
    // Nothing is quoted or escaped, so the text cannot be parsed back: ["a, b"] and ["a", "b"]
    // both print as [a, b].
    case ordered_json::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    case ordered_json::value_t::binary: return QString::fromStdString(value.dump());
    case ordered_json::value_t::array: {
        QString out = QStringLiteral("[");
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += jsonText(element);
        }
        return out + QLatin1Char(']');
    }
    case ordered_json::value_t::object: {
        QString out = QStringLiteral("{");
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += QString::fromStdString(it.key()) + QStringLiteral(": ") + jsonText(*it);
        }
        return out + QLatin1Char('}');
    }
    }
    return {};
}

}  // namespace kestrune::records
