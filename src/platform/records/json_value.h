#pragma once
// Deep comparison, hashing and text of JSON values for records that hold outside JSON as it came.
// Objects compare and hash independently of their key order; arrays in order; numbers by value
// (1 and 1.0 are equal and hash alike).

#include <nlohmann/json.hpp>

#include <QString>

#include <cstddef>

namespace kestrune::records {

bool jsonEqual(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
size_t jsonHash(const nlohmann::ordered_json& value, size_t seed = 0);

// Texts unquoted, objects as {key: value, ...} in stored order, arrays as [a, b], null as "null".
QString jsonText(const nlohmann::ordered_json& value);

}  // namespace kestrune::records
