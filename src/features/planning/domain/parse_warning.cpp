/*
 * Reads the optional line number of a warning from JSON, looks for errors in a list of warnings,
 * and converts such lists to and from stored text through stored_json. A line number that is
 * missing or null is simply absent, while one of the wrong type or out of range is reported as an
 * error.
 */
#include "features/planning/domain/parse_warning.h"

#include "features/planning/domain/stored_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrune {

std::optional<qint64> ParseWarning::_readLineNumber(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // The JSON library counts unsigned numbers as integers too, so they are excluded here and get
    // their own range check below.
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<std::int64_t>();
    if (it->is_number_unsigned()) {
        const auto number = it->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(number);
    } else if (it->is_number_float()) {
        // A fraction is cut off; a value no line number can have fails like a wrong type.
        const double whole = std::trunc(it->get<double>());
        // The upper bound is exclusive because 2^63 is a double but not a qint64. NaN fails both
        // comparisons; 12.9 becomes 12.
        if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
            return static_cast<qint64>(whole);
    } else {
        records::throwWrongType(key, "a number", *it);
    }
    // Reached by numbers that failed their range check.
    records::throwWrongType(key, "a number in range", *it);
}

namespace ParseWarningListExtension {

bool hasErrors(const QList<ParseWarning>& warnings)
{
    for (const ParseWarning& warning : warnings) {
        if (warning.severity() == ParseWarningSeverity::error)
            return true;
    }
    return false;
}

}  // namespace ParseWarningListExtension

namespace ParseWarningsJson {

QString write(const QList<ParseWarning>& warnings)
{
    return stored_json::writeList(warnings);
}

QList<ParseWarning> read(const std::optional<QString>& text)
{
    return stored_json::readListOrEmpty<ParseWarning>(text);
}

}  // namespace ParseWarningsJson

}  // namespace kestrune
