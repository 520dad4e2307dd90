#include "platform/http/json_decode.h"

#include <simdjson.h>

namespace kestrune::json {

namespace {

using Json = nlohmann::ordered_json;
using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

// The parser keeps buffers the size of the largest document it has read. One is kept per thread
// for ordinary answers; a larger document gets a parser of its own, so its memory goes with it.
constexpr size_t keptParserLimit = 1024 * 1024;

// Fills `out`, built in place so that no subtree is copied on the way up. Recursion is bounded:
// the parser refuses documents nested deeper than its limit (1024 levels).
void build(Element element, Json& out)
{
    switch (element.type()) {
    case Type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(array.size());
        for (const Element item : array)
            build(item, items.emplace_back());
        return;
    }
    case Type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        members.reserve(object.size());
        for (const auto [key, value] : object) {
            // As the DOM parser does: a repeated key keeps its first place and takes the last value.
            auto it = members.begin();
            while (it != members.end() && it->first != key)
                ++it;
            if (it == members.end())
                build(value, members.emplace_back(std::string(key), nullptr).second);
            else
                build(value, it->second);
        }
        return;
    }
    case Type::INT64: {
        const int64_t number = element.get_int64().value_unsafe();
        if (number >= 0)
            out = static_cast<uint64_t>(number);
        else
            out = number;
        return;
    }
    case Type::UINT64:
        out = element.get_uint64().value_unsafe();
        return;
    case Type::DOUBLE:
        out = element.get_double().value_unsafe();
        return;
    case Type::STRING:
        out = std::string(element.get_string().value_unsafe());
        return;
    case Type::BOOL:
        out = element.get_bool().value_unsafe();
        return;
    case Type::NULL_VALUE:
        out = nullptr;
        return;
    }
}

std::optional<Json> fastDecode(simdjson::dom::parser& parser, QByteArrayView bytes)
{
    Element root;
    // The bytes are copied into a padded buffer of the parser's own (realloc_if_needed).
    if (parser.parse(bytes.data(), static_cast<size_t>(bytes.size()), true).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    Json document;
    build(root, document);
    return document;
}

}  // namespace

std::optional<Json> decode(QByteArrayView bytes)
{
    std::optional<Json> document;
    if (static_cast<size_t>(bytes.size()) <= keptParserLimit) {
        thread_local simdjson::dom::parser parser;
        document = fastDecode(parser, bytes);
    } else {
        simdjson::dom::parser parser;
        document = fastDecode(parser, bytes);
    }
    if (document)
        return document;
    // The fast parser refuses a few documents the general one reads (a byte-order mark, integers
    // beyond 64 bits, very deep nesting); what it refuses, the general one decides.
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

}  // namespace kestrune::json
