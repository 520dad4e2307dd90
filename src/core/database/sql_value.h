#pragma once
// Values as they cross between the application and SQLite: one bound argument or one stored cell,
// a result row looked up by column name, and the column map of a row or companion.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kestrune {

// NULL, INTEGER, REAL, TEXT or BLOB. Booleans travel as the integers 0 and 1.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// Readable form for diagnostics and tests: NULL, 42, 1.5, 'text', x'00ff'.
QString describeSqlValue(const SqlValue& value);

size_t qHash(const SqlValue& value, size_t seed = 0);

// Order-dependent mixing of one hash into another.
inline size_t hashCombine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// One result row: the statement's column names (shared by every row of one result) and values.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const QStringList> names, std::vector<SqlValue> values)
        : names_(std::move(names)), values_(std::move(values))
    {
    }

    const QStringList& columnNames() const;
    const std::vector<SqlValue>& values() const { return values_; }
    int size() const { return static_cast<int>(values_.size()); }

    // The value stored under `column`, or nullptr when the result has no such column. With
    // duplicate names (a raw join) the first one wins.
    const SqlValue* find(QStringView column) const;

    friend bool operator==(const SqlRow& a, const SqlRow& b)
    {
        return a.columnNames() == b.columnNames() && a.values_ == b.values_;
    }

private:
    std::shared_ptr<const QStringList> names_;
    std::vector<SqlValue> values_;
};

// SQL column name to value, in column order; an entry holding NULL writes NULL, a missing entry
// leaves the column out of the statement.
class ColumnMap {
public:
    using Entry = std::pair<QString, SqlValue>;

    void reserve(std::size_t n) { entries_.reserve(n); }
    void add(QString column, SqlValue value) { entries_.emplace_back(std::move(column), std::move(value)); }

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    bool contains(QStringView column) const { return find(column) != nullptr; }
    const SqlValue* find(QStringView column) const;

    friend bool operator==(const ColumnMap& a, const ColumnMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
};

size_t qHash(const ColumnMap& map, size_t seed = 0);

// Field values to SQL values.
inline SqlValue toSqlValue(const QString& v)
{
    return v;
}
inline SqlValue toSqlValue(QString&& v)
{
    return std::move(v);
}
inline SqlValue toSqlValue(qint64 v)
{
    return v;
}
inline SqlValue toSqlValue(double v)
{
    return v;
}
inline SqlValue toSqlValue(bool v)
{
    return qint64(v ? 1 : 0);
}
template <typename T>
SqlValue toSqlValue(const std::optional<T>& v)
{
    return v ? toSqlValue(*v) : SqlValue{};
}
template <typename T>
SqlValue toSqlValue(std::optional<T>&& v)
{
    return v ? toSqlValue(std::move(*v)) : SqlValue{};
}

// Shortest text that reads back as the same double, always with a fraction or exponent:
// 1.0, 0.8, 1e+21, NaN, Infinity.
QString formatDouble(double value);

}  // namespace kestrune
