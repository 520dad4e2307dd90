#include "platform/json/json_decode.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune::json {

namespace {

using Json = nlohmann::ordered_json;
using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

// The parser keeps buffers the size of the largest document it has read. One is kept per thread
// for ordinary answers; a larger document gets a parser of its own, so its memory goes with it.
constexpr size_t keptParserLimit = 1024 * 1024;

// The fast parser counts a level more for some documents than for others (a container holding a
// value, but not an empty one), so its own limit only stops the hopeless ones and building counts
// the levels exactly. Two above ours: it never refuses what we accept.
constexpr size_t fastParserDepth = static_cast<size_t>(maxDepth) + 2;

// Objects up to this many members find a repeated key by looking through their members; larger
// ones keep an index of their keys, so that reading stays linear in the number of keys.
constexpr size_t indexedFrom = 32;

const QString notJson = QStringLiteral("not valid JSON");
const QString tooDeep = QStringLiteral("nested deeper than %1 levels").arg(maxDepth);

struct Outcome {
    std::optional<Json> document;
    const QString* refusal = nullptr;
};

// The ordered map's own operator[] looks a key up; this is the member at a position.
Json::object_t::value_type& memberAt(Json::object_t& members, size_t position)
{
    return *(members.begin() + static_cast<std::ptrdiff_t>(position));
}

// Fills `out` with what `keep` selects of `element`, built in place so that no subtree is copied
// on the way up; false when a container opens deeper than maxDepth (`depth` containers enclose
// `element`). Recursion is bounded by the fast parser's own limit.
bool build(Element element, Json& out, const Selection& keep, int depth = 0)
{
    switch (element.type()) {
    case Type::ARRAY: {
        if (depth >= maxDepth)
            return false;
        const simdjson::dom::array array = element.get_array().value_unsafe();
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(array.size());
        for (const Element item : array) {
            if (!build(item, items.emplace_back(), keep, depth + 1))
                return false;
        }
        return true;
    }
    case Type::OBJECT: {
        if (depth >= maxDepth)
            return false;
        const simdjson::dom::object object = element.get_object().value_unsafe();
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        members.reserve(keep.keepsAll() ? object.size() : std::min(object.size(), keep.size()));
        // The keys point into the parser's buffer, which outlives this call. A selection names
        // few members, so what it keeps is looked through.
        const bool indexed = keep.keepsAll() && object.size() > indexedFrom;
        std::unordered_map<std::string_view, size_t> index;
        if (indexed)
            index.reserve(object.size());
        for (const auto [key, value] : object) {
            const Selection* inner = keep.keepsAll() ? &keep : keep.member(key);
            if (!inner)
                continue;
            // As the general parser does: a repeated key keeps its first place and takes the last value.
            Json* slot = nullptr;
            if (indexed) {
                const auto [found, added] = index.try_emplace(key, members.size());
                if (!added)
                    slot = &memberAt(members, found->second).second;
            } else {
                for (auto& member : members) {
                    if (member.first == key) {
                        slot = &member.second;
                        break;
                    }
                }
            }
            if (!slot)
                slot = &members.emplace_back(std::string(key), nullptr).second;
            if (!build(value, *slot, *inner, depth + 1))
                return false;
        }
        return true;
    }
    case Type::INT64: {
        const int64_t number = element.get_int64().value_unsafe();
        if (number >= 0)
            out = static_cast<uint64_t>(number);
        else
            out = number;
        return true;
    }
    case Type::UINT64: out = element.get_uint64().value_unsafe(); return true;
    case Type::DOUBLE: out = element.get_double().value_unsafe(); return true;
    case Type::STRING: out = std::string(element.get_string().value_unsafe()); return true;
    case Type::BOOL: out = element.get_bool().value_unsafe(); return true;
    case Type::NULL_VALUE: out = nullptr; return true;
    }
    return true;
}

// Nothing when the fast parser refuses the bytes; the refusal is set only when that settles it.
Outcome fastDecode(simdjson::dom::parser& parser, QByteArrayView bytes, const Selection& keep)
{
    const size_t size = static_cast<size_t>(bytes.size());
    if (parser.max_depth() != fastParserDepth || parser.capacity() < size) {
        if (parser.allocate(std::max({size, parser.capacity(), size_t(64)}), fastParserDepth) != simdjson::SUCCESS)
            return {};
    }
    Element root;
    // The bytes are copied into a padded buffer of the parser's own (realloc_if_needed).
    const auto error = parser.parse(bytes.data(), size, true).get(root);
    if (error == simdjson::DEPTH_ERROR)
        return {std::nullopt, &tooDeep};
    if (error != simdjson::SUCCESS)
        return {};
    Outcome outcome{Json(), nullptr};
    if (!build(root, *outcome.document, keep))
        return {std::nullopt, &tooDeep};
    return outcome;
}

// Builds the document from the general parser's events, refusing it once it nests too deeply and
// placing repeated keys as the fast path does, without a scan per key.
class Builder {
public:
    explicit Builder(Json& root) : root_(root) {}

    bool tooDeep() const { return tooDeep_; }

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) { return put(std::move(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

    bool key(Json::string_t& key)
    {
        Frame& frame = frames_.back();
        auto& members = frame.container->get_ref<Json::object_t&>();
        if (!frame.index && members.size() >= indexedFrom) {
            frame.index = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < members.size(); ++i)
                frame.index->emplace(memberAt(members, i).first, i);
        }
        if (frame.index) {
            const auto [found, added] = frame.index->try_emplace(key, members.size());
            if (!added) {
                slot_ = &memberAt(members, found->second).second;
                return true;
            }
        } else {
            for (auto& member : members) {
                if (member.first == key) {
                    slot_ = &member.second;
                    return true;
                }
            }
        }
        slot_ = &members.emplace_back(std::move(key), nullptr).second;
        return true;
    }

private:
    struct Frame {
        Json* container;
        std::unique_ptr<std::unordered_map<std::string, size_t>> index;
    };

    // Where the next value goes. A container's own place never moves while it is open: its parent
    // grows only after it has closed.
    Json& next()
    {
        if (frames_.empty())
            return root_;
        Json& container = *frames_.back().container;
        if (container.is_array())
            return container.get_ref<Json::array_t&>().emplace_back();
        return *slot_;
    }

    bool put(Json value)
    {
        next() = std::move(value);
        return true;
    }

    bool open(Json empty)
    {
        if (frames_.size() >= static_cast<size_t>(maxDepth)) {
            tooDeep_ = true;
            return false;
        }
        Json& place = next();
        place = std::move(empty);
        frames_.push_back(Frame{&place, nullptr});
        return true;
    }

    bool close()
    {
        frames_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Frame> frames_;
    Json* slot_ = nullptr;
    bool tooDeep_ = false;
};

Outcome generalDecode(QByteArrayView bytes)
{
    Json document;
    Builder builder(document);
    if (Json::sax_parse(bytes.begin(), bytes.end(), &builder))
        return {std::move(document), nullptr};
    return {std::nullopt, builder.tooDeep() ? &tooDeep : &notJson};
}

Outcome decodeBytes(QByteArrayView bytes, const Selection& keep)
{
    // Nothing is not JSON. An empty view may have no buffer at all, which no parser may copy from.
    if (bytes.isEmpty())
        return {std::nullopt, &notJson};
    // A NUL byte is never valid JSON, and the general parser takes one for the end of its input.
    if (std::memchr(bytes.data(), 0, static_cast<size_t>(bytes.size())))
        return {std::nullopt, &notJson};
    Outcome outcome;
    if (static_cast<size_t>(bytes.size()) <= keptParserLimit) {
        thread_local simdjson::dom::parser parser;
        outcome = fastDecode(parser, bytes, keep);
    } else {
        simdjson::dom::parser parser;
        outcome = fastDecode(parser, bytes, keep);
    }
    if (outcome.document || outcome.refusal)
        return outcome;
    // The fast parser refuses a few documents the general one reads (a byte-order mark, integers
    // beyond 64 bits); what it refuses, the general one decides.
    outcome = generalDecode(bytes);
    if (outcome.document)
        select(*outcome.document, keep);
    return outcome;
}

}  // namespace

Selection::Selection(std::initializer_list<Member> members)
    : members_(std::make_shared<const std::vector<Member>>(members))
{
}

const Selection* Selection::member(std::string_view key) const
{
    if (!members_)
        return this;
    for (const Member& member : *members_) {
        if (member.key == key)
            return &member.keep;
    }
    return nullptr;
}

void select(Json& document, const Selection& keep)
{
    if (keep.keepsAll())
        return;
    if (document.is_array()) {
        for (Json& item : document)
            select(item, keep);
        return;
    }
    if (!document.is_object())
        return;
    auto& members = document.get_ref<Json::object_t&>();
    Json::object_t kept;
    kept.reserve(std::min(members.size(), keep.size()));
    for (auto& [key, value] : members) {
        if (const Selection* inner = keep.member(key)) {
            select(value, *inner);
            kept.emplace_back(key, std::move(value));
        }
    }
    members = std::move(kept);
}

std::optional<Json> decode(QByteArrayView bytes, QString* whyNot, const Selection& keep)
{
    Outcome outcome = decodeBytes(bytes, keep);
    if (!outcome.document && whyNot)
        *whyNot = *outcome.refusal;
    return std::move(outcome.document);
}

std::optional<Json> decodeText(const QString& text, QString* whyNot)
{
    const QByteArray bytes = text.toUtf8();
    return decode(QByteArrayView(bytes), whyNot);
}

Json decodeOrThrow(QByteArrayView bytes)
{
    Outcome outcome = decodeBytes(bytes, Selection());
    if (!outcome.document)
        throw FormatError(QStringLiteral("Invalid JSON: ") + *outcome.refusal);
    return std::move(*outcome.document);
}

}  // namespace kestrune::json
