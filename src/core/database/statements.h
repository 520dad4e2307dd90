#pragma once
// SQL texts built from our own table declarations. Only identifiers of the declarations are
// spliced into the text; every value is a bound argument.

#include "core/database/sqlite_file.h"
#include "core/database/table_descriptor.h"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune {

enum class SortOrder { Ascending, Descending };

// The conditions of a read, update or delete: each compares one declared column with one bound
// value using "=", or with a list of bound values using IN, all joined by AND. No condition
// matches every row; an empty IN list matches none.
class Filter {
public:
    using Condition = std::pair<const ColumnInfo*, SqlValue>;
    using Membership = std::pair<const ColumnInfo*, std::vector<SqlValue>>;

    Filter() = default;
    Filter& equals(const ColumnInfo& column, SqlValue value)
    {
        conditions_.emplace_back(&column, std::move(value));
        return *this;
    }
    Filter& isIn(const ColumnInfo& column, std::vector<SqlValue> values)
    {
        memberships_.emplace_back(&column, std::move(values));
        return *this;
    }
    const std::vector<Condition>& conditions() const { return conditions_; }
    const std::vector<Membership>& memberships() const { return memberships_; }

private:
    std::vector<Condition> conditions_;
    std::vector<Membership> memberships_;
};

// A read of every column of one table: its conditions, then an optional order and limit. A
// nullable column may be left out: it then reads as NULL, and a long text the reader has no use
// for is neither copied out of the file nor handed over.
class Query {
public:
    Query() = default;
    Query& where(const ColumnInfo& column, SqlValue value)
    {
        filter_.equals(column, std::move(value));
        return *this;
    }
    Query& whereIn(const ColumnInfo& column, std::vector<SqlValue> values)
    {
        filter_.isIn(column, std::move(values));
        return *this;
    }
    Query& orderBy(const ColumnInfo& column, SortOrder order)
    {
        order_.emplace(&column, order);
        return *this;
    }
    Query& limit(int rows)
    {
        limit_ = rows;
        return *this;
    }
    Query& leaveOut(const ColumnInfo& column)
    {
        leftOut_.push_back(&column);
        return *this;
    }

    const Filter& filter() const { return filter_; }
    const std::optional<std::pair<const ColumnInfo*, SortOrder>>& order() const { return order_; }
    const std::optional<int>& rowLimit() const { return limit_; }
    const std::vector<const ColumnInfo*>& leftOut() const { return leftOut_; }

private:
    Filter filter_;
    std::optional<std::pair<const ColumnInfo*, SortOrder>> order_;
    std::optional<int> limit_;
    std::vector<const ColumnInfo*> leftOut_;
};

// INSERT INTO the table with the present columns, or DEFAULT VALUES when none is present.
// Throws DatabaseError for a column name the table does not declare.
SqlStatement insertStatement(const TableInfo& table, const ColumnMap& columns);

// The insert followed by ON CONFLICT over the primary key columns in key order, DO UPDATE SET
// every present column to the proposed row's value as seen through `excludedAlias`. With
// `returningRowid` the statement gives the written row's rowid on both branches; SQLite's last
// insert rowid is left unchanged by the update branch.
SqlStatement upsertStatement(const TableInfo& table, const ColumnMap& columns, const QString& excludedAlias,
                             bool returningRowid);

// The upsert texts of a batch, without RETURNING: one per set of present columns (bits in column
// order, as companions give them), made once. Rows with the same columns share one text object, so
// the worker prepares it once for the whole batch.
class UpsertTexts {
public:
    UpsertTexts(const TableInfo& table, QString excludedAlias) : table_(table), excludedAlias_(std::move(excludedAlias))
    {
    }
    // The upsert of the columns in `present`, or the insert of DEFAULT VALUES when it is empty.
    QString text(quint64 present);

private:
    const TableInfo& table_;
    QString excludedAlias_;
    std::unordered_map<quint64, QString> texts_;
    quint64 lastPresent_ = 0;
    QString lastText_;
};

// SELECT every declared column (NULL under the name of each one left out) WHERE the conditions,
// then ORDER BY and LIMIT when given. Throws DatabaseError for a NOT NULL column left out.
SqlStatement selectStatement(const TableInfo& table, const Query& query);

// UPDATE of the row whose key columns equal the map's key values: every present non-key column
// is set to its value and every absent column that has a default back to that default. Throws
// DatabaseError when a key column is absent.
SqlStatement updateRowStatement(const TableInfo& table, const ColumnMap& columns);

// UPDATE SET the present columns WHERE the conditions.
SqlStatement updateStatement(const TableInfo& table, const ColumnMap& columns, const Filter& filter);

// DELETE FROM the table WHERE the conditions (every row without one).
SqlStatement deleteStatement(const TableInfo& table, const Filter& filter);

}  // namespace kestrune
