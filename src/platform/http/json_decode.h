#pragma once
// Decoding of JSON bodies. The answers a sync reads run to hundreds of kilobytes each, and the
// general-purpose parser spends several milliseconds on every one of them; this reads them with
// a vectorised parser and builds the same document from its result.

#include <QByteArrayView>
#include <nlohmann/json.hpp>

#include <optional>

namespace kestrune::json {

// The document `bytes` holds, or nothing when they are not valid JSON. The result is the one
// nlohmann::ordered_json::parse gives for the same bytes: keys in the order written, a repeated
// key keeping its first place and its last value, integers unsigned unless negative. The only
// difference: "-0" as an integer reads as an unsigned 0 (equal to the signed 0 parse gives).
std::optional<nlohmann::ordered_json> decode(QByteArrayView bytes);

}  // namespace kestrune::json
