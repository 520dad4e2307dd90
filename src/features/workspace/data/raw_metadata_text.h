#pragma once
// The text kept in repositories.raw_metadata: GitHub's repository object written as a readable
// text form, not as JSON. Objects are "{key: value, ...}" in the order received, arrays
// "[a, b]", texts without quotes or escapes, whole numbers in decimal, reals with their fraction
// ("1.0"), true, false and null as words; nested values in place. Nothing parses it back.

#include <QString>
#include <nlohmann/json.hpp>

namespace kestrune {

QString RawMetadataText(const nlohmann::ordered_json& metadata);

}  // namespace kestrune
