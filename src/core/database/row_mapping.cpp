/*
 * Turns cells of a result row into typed field values, or throws a DatabaseError naming the column
 * and table. A read finds the cell by SQL name, settles NULL, then passes the value to a
 * conversion function, which reports failure as an empty optional instead of throwing. The
 * required readers are built on the optional path and differ only in refusing NULL.
 */
#include "core/database/row_mapping.h"

#include <charconv>
#include <cmath>

namespace kestrune {

namespace {

[[noreturn]] void fail(const TableInfo& table, int column, const QString& problem)
{
    throw DatabaseError(QStringLiteral("Cannot read column \"%1\" of table \"%2\": %3")
                            .arg(table.column(column).sqlName, table.tableName(), problem));
}

// The stored value, or nullptr for NULL in a nullable column.
const SqlValue* cell(const SqlRow& row, const TableInfo& table, int column)
{
    // Points into the row, so the result must not outlive it.
    const SqlValue* value = row.find(table.column(column).sqlName);
    if (!value)
        fail(table, column, QStringLiteral("the result has no such column"));
    if (isNull(*value)) {
        if (!table.column(column).nullable)
            fail(table, column, QStringLiteral("unexpected NULL in a NOT NULL column"));
        return nullptr;
    }
    return value;
}

template <typename T>
T converted(std::optional<T> value, const SqlValue& stored, const TableInfo& table, int column, const char* kind)
{
    // NULL was settled by cell(), so an empty optional here means a stored value the converter
    // refused, reported for example as 'abc' is not an integer.
    if (!value)
        fail(table, column, QStringLiteral("%1 is not %2").arg(describeSqlValue(stored), QLatin1String(kind)));
    return std::move(*value);
}

std::optional<qint64> parseInteger(const QString& text)
{
    const QByteArray utf8 = text.trimmed().toUtf8();
    qint64 result = 0;
    const char* end = utf8.constData() + utf8.size();
    const auto [ptr, ec] = std::from_chars(utf8.constData(), end, result);
    // from_chars stops at the first character it cannot use, so without the end check "12abc" and
    // "1.5" would pass as 12 and 1. A number too large for qint64 is reported through ec.
    if (ec != std::errc() || ptr != end || utf8.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<double> parseReal(const QString& text)
{
    bool ok = false;
    // Fractions and exponents are accepted, so " 1e3 " gives 1000; the decimal mark is a point
    // whatever the user's locale.
    const double result = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(result) : std::nullopt;
}

}  // namespace

std::optional<qint64> sqlToInteger(const SqlValue& value)
{
    if (const auto* i = std::get_if<qint64>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // Truncation toward zero; out-of-range and non-finite reals have no integer.
        if (!std::isfinite(*d) || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0)
            return std::nullopt;
        // The cast is undefined outside the range checked above. 2^63 is one past the largest
        // qint64, hence >=, while -2^63 still fits, hence <. Both 2.9 and -2.9 lose their
        // fraction, giving 2 and -2.
        return static_cast<qint64>(*d);
    }
    if (const auto* s = std::get_if<QString>(&value))
        return parseInteger(*s);
    return std::nullopt;
}

std::optional<double> sqlToReal(const SqlValue& value)
{
    // Beyond 2^53 not every integer has an exact double, so large values may be rounded.
    if (const auto* i = std::get_if<qint64>(&value))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* s = std::get_if<QString>(&value))
        return parseReal(*s);
    return std::nullopt;
}

std::optional<bool> sqlToBoolean(const SqlValue& value)
{
    if (const auto* i = std::get_if<qint64>(&value))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&value))
        return *d != 0.0;
    if (const auto* s = std::get_if<QString>(&value)) {
        // Text must be numeric: "0.0" is false and "2" is true, but the word "true" gives nullopt.
        if (const auto n = parseReal(*s))
            return *n != 0.0;
    }
    return std::nullopt;
}

std::optional<QString> sqlToText(const SqlValue& value)
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value))
        return formatDouble(*d);
    if (const auto* b = std::get_if<QByteArray>(&value))
        return QString::fromUtf8(*b);
    return std::nullopt;
}

namespace {
// The return type is taken from the converter because the two returns differ: nullopt and a bare
// value. An empty result therefore means NULL alone, as a failed conversion throws.
template <typename Convert>
auto readOptional(const SqlRow& row, const TableInfo& table, int column, Convert convert, const char* kind)
    -> decltype(convert(SqlValue{}))
{
    const SqlValue* value = cell(row, table, column);
    if (!value)
        return std::nullopt;
    return converted(convert(*value), *value, table, column, kind);
}

template <typename Convert>
auto readRequired(const SqlRow& row, const TableInfo& table, int column, Convert convert, const char* kind)
{
    auto value = readOptional(row, table, column, convert, kind);
    // Catches NULL in a column declared nullable but read as required, which cell() lets through.
    // It tests presence, so a stored false or 0 passes.
    if (!value)
        fail(table, column, QStringLiteral("unexpected NULL in a NOT NULL column"));
    return std::move(*value);
}
}  // namespace

QString readText(const SqlRow& row, const TableInfo& table, int column)
{
    return readRequired(row, table, column, sqlToText, "a text");
}
qint64 readInteger(const SqlRow& row, const TableInfo& table, int column)
{
    return readRequired(row, table, column, sqlToInteger, "an integer");
}
double readReal(const SqlRow& row, const TableInfo& table, int column)
{
    return readRequired(row, table, column, sqlToReal, "a number");
}
bool readBoolean(const SqlRow& row, const TableInfo& table, int column)
{
    return readRequired(row, table, column, sqlToBoolean, "a boolean");
}
std::optional<QString> readOptionalText(const SqlRow& row, const TableInfo& table, int column)
{
    return readOptional(row, table, column, sqlToText, "a text");
}
std::optional<qint64> readOptionalInteger(const SqlRow& row, const TableInfo& table, int column)
{
    return readOptional(row, table, column, sqlToInteger, "an integer");
}
std::optional<double> readOptionalReal(const SqlRow& row, const TableInfo& table, int column)
{
    return readOptional(row, table, column, sqlToReal, "a number");
}
std::optional<bool> readOptionalBoolean(const SqlRow& row, const TableInfo& table, int column)
{
    return readOptional(row, table, column, sqlToBoolean, "a boolean");
}

}  // namespace kestrune
