#pragma once
// Reading one column of a result row into a field, as the generated row mappings do: each column
// is found by its SQL name and converted to the field's kind. NULL in a NOT NULL column, a missing
// column or a value that cannot be converted fails the read with a DatabaseError.

#include "core/database/sql_value.h"
#include "core/database/table_descriptor.h"

#include <optional>

namespace kestrune {

QString readText(const SqlRow& row, const TableInfo& table, int column);
qint64 readInteger(const SqlRow& row, const TableInfo& table, int column);
double readReal(const SqlRow& row, const TableInfo& table, int column);
bool readBoolean(const SqlRow& row, const TableInfo& table, int column);

std::optional<QString> readOptionalText(const SqlRow& row, const TableInfo& table, int column);
std::optional<qint64> readOptionalInteger(const SqlRow& row, const TableInfo& table, int column);
std::optional<double> readOptionalReal(const SqlRow& row, const TableInfo& table, int column);
std::optional<bool> readOptionalBoolean(const SqlRow& row, const TableInfo& table, int column);

// Conversions of one stored value; nullopt when it cannot be converted (NULL included).
std::optional<qint64> sqlToInteger(const SqlValue& value);
std::optional<double> sqlToReal(const SqlValue& value);
std::optional<bool> sqlToBoolean(const SqlValue& value);
std::optional<QString> sqlToText(const SqlValue& value);

}  // namespace kestrune
