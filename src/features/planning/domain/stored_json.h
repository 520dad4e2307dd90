#pragma once
// The JSON text columns of the planning tables hold lists of records (parse warnings, risk
// evidence). Writing gives a compact array; reading gives the whole list or, for anything that does
// not read cleanly, nothing at all: a stored list is never half read.

#include "platform/json/json_decode.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace kestrune::stored_json {

// A compact JSON array (no white space) of every record's own JSON object, in list order.
template <typename Record>
QString writeList(const QList<Record>& records)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Record& record : records)
        array.push_back(record.toJson());
    return QString::fromStdString(array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The records of a JSON array of objects; empty for a missing or empty text, for text that is not
// such an array, and when any element fails to read.
template <typename Record>
QList<Record> readListOrEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const std::optional<nlohmann::ordered_json> decoded = json::decodeText(*text);
    if (!decoded || !decoded->is_array())
        return {};
    const nlohmann::ordered_json& json = *decoded;
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(json.size()));
    try {
        for (const auto& element : json) {
            if (!element.is_object())
                return {};
            records.append(Record::fromJson(element));
        }
    } catch (const std::exception&) {
        // Dropping the whole list is the stored format's rule for a bad element.
        return {};
    }
    return records;
}

}  // namespace kestrune::stored_json
