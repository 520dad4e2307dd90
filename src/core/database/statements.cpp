/*
 * Turns column maps, filters and queries into SQLite text with ? placeholders plus the values to
 * bind to them. Column names are taken from the table's declaration and quoted before they enter
 * the text, while the values travel in a separate argument vector. Placeholders are matched by
 * position, so arguments are appended in the order their marks appear: SET or VALUES first, then
 * WHERE, then LIMIT. The free functions keep no state; UpsertTexts caches its texts by column set.
 * A column the table does not declare raises DatabaseError before a statement is returned, except
 * in the whole-row update, which looks up declared names only.
 */
#include "core/database/statements.h"

#include <QStringList>

#include <algorithm>

namespace kestrune {

namespace {

// The declared column for a map entry; a name from anywhere else never reaches SQL text.
const ColumnInfo& declaredColumn(const TableInfo& table, const QString& name)
{
    // The result points into the table's own column vector, so it stays valid as long as the table
    // does, and its address can be compared with the key pointers.
    const ColumnInfo* column = table.findColumn(name);
    if (!column)
        throw DatabaseError(QStringLiteral("Table \"%1\" has no column \"%2\"").arg(table.tableName(), name));
    return *column;
}

// A column given by reference must be one of this table's own declarations.
const ColumnInfo& declaredColumn(const TableInfo& table, const ColumnInfo* column)
{
    // Ownership is decided by address, not by name: a copy of a ColumnInfo is refused even when
    // its sqlName matches. The empty test comes first because front() and back() are undefined on
    // an empty vector.
    const auto& columns = table.columns();
    const bool own = !columns.empty() && column >= &columns.front() && column <= &columns.back();
    if (!own)
        throw DatabaseError(QStringLiteral("Column \"%1\" is not a column of table \"%2\"")
                                .arg(column ? column->sqlName : QString(), table.tableName()));
    return *column;
}

QString quotedTable(const TableInfo& table)
{
    return quoteIdentifier(table.tableName());
}

bool isKeyColumn(const TableInfo& table, const ColumnInfo& column)
{
    // Compares addresses, so `column` must be a reference into table.columns(); a copy would never
    // count as a key column.
    for (const ColumnInfo* key : table.primaryKey())
        if (key == &column)
            return true;
    return false;
}

// " WHERE "a" = ? AND "b" IN (?, ?)", appending the values to `arguments`.
QString whereClause(const TableInfo& table, const Filter& filter, std::vector<SqlValue>& arguments)
{
    // Without conditions the text is empty, and the caller's statement then applies to every row.
    if (filter.conditions().empty() && filter.memberships().empty())
        return {};
    QStringList parts;
    // All "=" conditions come before the IN lists, whatever order the filter was filled in. With
    // isIn(b, {2, 3}) called before equals(a, 1), the text is still "a" = ? AND "b" IN (?, ?) and
    // the values are appended as 1, 2, 3. A bound NULL equals nothing in SQL, so such a condition
    // matches no row.
    for (const auto& [column, value] : filter.conditions()) {
        parts << quoteIdentifier(declaredColumn(table, column).sqlName) + QStringLiteral(" = ?");
        arguments.push_back(value);
    }
    for (const auto& [column, values] : filter.memberships()) {
        QStringList marks;
        for (const SqlValue& value : values) {
            marks << QStringLiteral("?");
            arguments.push_back(value);
        }
        // SQLite reads an empty list as matching no row.
        parts << quoteIdentifier(declaredColumn(table, column).sqlName) + QStringLiteral(" IN (")
                     + marks.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// The upsert of `columns` (declared columns of `table`, in the order the values come).
QString upsertText(const TableInfo& table, const std::vector<const ColumnInfo*>& columns, const QString& excludedAlias,
                   bool returningRowid)
{
    // For a table t with key a, columns a and b and the alias excluded, this gives INSERT INTO "t"
    // ("a", "b") VALUES (?, ?) ON CONFLICT ("a") DO UPDATE SET "a" = "excluded"."a", "b" =
    // "excluded"."b". The update branch reads the proposed row through the alias, so each value is
    // bound once.
    QStringList names;
    QStringList marks;
    QStringList assignments;
    const QString excluded = quoteIdentifier(excludedAlias);
    for (const ColumnInfo* column : columns) {
        const QString name = quoteIdentifier(column->sqlName);
        names << name;
        marks << QStringLiteral("?");
        assignments << name + QStringLiteral(" = ") + excluded + u'.' + name;
    }
    // The conflict target is the whole primary key in key order, whether or not `columns` contains
    // those columns.
    QStringList key;
    for (const ColumnInfo* column : table.primaryKey())
        key << quoteIdentifier(column->sqlName);
    QString sql = QStringLiteral("INSERT INTO ") + quotedTable(table) + QStringLiteral(" (")
                  + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                  + QStringLiteral(") ON CONFLICT (") + key.join(QStringLiteral(", "))
                  + QStringLiteral(") DO UPDATE SET ") + assignments.join(QStringLiteral(", "));
    if (returningRowid)
        sql += QStringLiteral(" RETURNING rowid");
    return sql;
}

std::vector<SqlValue> valuesOf(const ColumnMap& columns)
{
    std::vector<SqlValue> values;
    values.reserve(columns.size());
    for (const auto& entry : columns.entries())
        values.push_back(entry.second);
    return values;
}

}  // namespace

SqlStatement insertStatement(const TableInfo& table, const ColumnMap& columns)
{
    SqlStatement statement;
    QString sql = QStringLiteral("INSERT INTO ") + quotedTable(table);
    // An empty column list is not valid SQL, so an insert without values needs this separate form,
    // which has no arguments.
    if (columns.empty()) {
        statement.sql = sql + QStringLiteral(" DEFAULT VALUES");
        return statement;
    }
    QStringList names;
    QStringList marks;
    statement.arguments.reserve(columns.size());
    // Names, marks and values grow in the same pass, which keeps the n-th mark on the n-th column.
    // Columns missing from the map are not named, so SQLite fills in their defaults.
    for (const auto& [name, value] : columns.entries()) {
        names << quoteIdentifier(declaredColumn(table, name).sqlName);
        marks << QStringLiteral("?");
        statement.arguments.push_back(value);
    }
    statement.sql = sql + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                    + marks.join(QStringLiteral(", ")) + u')';
    return statement;
}

SqlStatement upsertStatement(const TableInfo& table, const ColumnMap& columns, const QString& excludedAlias,
                             bool returningRowid)
{
    if (columns.empty()) {
        // Nothing to compare on conflict; SQLite takes no upsert clause after DEFAULT VALUES.
        SqlStatement statement = insertStatement(table, columns);
        if (returningRowid)
            statement.sql += QStringLiteral(" RETURNING rowid");
        return statement;
    }
    // Every name is resolved before any text is built, so an unknown column throws here.
    std::vector<const ColumnInfo*> declared;
    declared.reserve(columns.size());
    for (const auto& entry : columns.entries())
        declared.push_back(&declaredColumn(table, entry.first));
    // upsertText writes one mark per entry of `declared`, and valuesOf walks the same map entries,
    // so both follow entry order. Sorting or filtering one of them alone would bind values to the
    // wrong columns.
    return SqlStatement(upsertText(table, declared, excludedAlias, returningRowid), valuesOf(columns));
}

QString UpsertTexts::text(quint64 present)
{
    // Consecutive rows often have the same columns, and this skips the map lookup for them. The
    // null test matters on the first call: lastPresent_ starts at 0, so text(0) would otherwise
    // return the unset lastText_.
    if (present == lastPresent_ && !lastText_.isNull())
        return lastText_;
    auto it = texts_.find(present);
    if (it == texts_.end()) {
        QString text;
        if (present == 0) {
            // Nothing to compare on conflict; SQLite takes no upsert clause after DEFAULT VALUES.
            text = insertStatement(table_, ColumnMap()).sql;
        } else {
            std::vector<const ColumnInfo*> columns;
            const auto& declared = table_.columns();
            // Bit i stands for declared column i, so the marks come in declaration order and the
            // caller must bind its values in that order. With columns a, b, c, present = 5 (binary
            // 101) selects a and c. The shift stays below 64 because TableInfo refuses wider
            // tables.
            for (std::size_t i = 0; i < declared.size(); ++i)
                if (present & (quint64(1) << i))
                    columns.push_back(&declared[i]);
            text = upsertText(table_, columns, excludedAlias_, false);
        }
        it = texts_.emplace(present, std::move(text)).first;
    }
    lastPresent_ = present;
    lastText_ = it->second;
    return lastText_;
}

SqlStatement selectStatement(const TableInfo& table, const Query& query)
{
    // Checked before any text is built: a left-out column reads as NULL, which a reader of a NOT
    // NULL column has no reason to expect.
    for (const ColumnInfo* column : query.leftOut()) {
        if (!declaredColumn(table, column).nullable)
            throw DatabaseError(QStringLiteral("Column \"%1\" of table \"%2\" cannot be left out of a read")
                                    .arg(column->sqlName, table.tableName()));
    }
    const std::vector<const ColumnInfo*>& leftOut = query.leftOut();
    QStringList names;
    // Walks all declared columns, so a left-out one keeps its position and name in the result.
    // Leaving out b of a, b, c selects "a", NULL AS "b", "c".
    for (const ColumnInfo& column : table.columns()) {
        const bool read = std::find(leftOut.begin(), leftOut.end(), &column) == leftOut.end();
        names << (read ? QString() : QStringLiteral("NULL AS ")) + quoteIdentifier(column.sqlName);
    }
    std::vector<SqlValue> arguments;
    QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + quotedTable(table) + whereClause(table, query.filter(), arguments);
    if (const auto& order = query.order()) {
        sql += QStringLiteral(" ORDER BY ") + quoteIdentifier(declaredColumn(table, order->first).sqlName)
               + (order->second == SortOrder::Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // The limit is bound after the filter values because its mark is the last in the text. SQLite
    // takes a negative limit as no limit.
    if (const auto& limit = query.rowLimit()) {
        sql += QStringLiteral(" LIMIT ?");
        arguments.push_back(qint64(*limit));
    }
    return SqlStatement(std::move(sql), std::move(arguments));
}

SqlStatement updateRowStatement(const TableInfo& table, const ColumnMap& columns)
{
    QStringList assignments;
    std::vector<SqlValue> arguments;
    // The loop follows the declaration, not the map, so a map name that the table does not declare
    // is passed over. Given key id, a column flag with default 0 and the map {id: 7, name: x}, the
    // result is SET "name" = ?, "flag" = 0 WHERE "id" = ? with the arguments x, 7.
    for (const ColumnInfo& column : table.columns()) {
        if (isKeyColumn(table, column))
            continue;
        const QString name = quoteIdentifier(column.sqlName);
        // A null value in the map still counts as present and is written as NULL. A column that is
        // absent and has no default is not assigned and keeps its stored value.
        if (const SqlValue* value = columns.find(column.sqlName)) {
            assignments << name + QStringLiteral(" = ?");
            arguments.push_back(*value);
        } else if (column.hasDefault()) {
            // SQLite has no SET col = DEFAULT; the declared literal is written instead.
            assignments << name + QStringLiteral(" = ") + column.defaultLiteral;
        }
    }
    QStringList keys;
    // Key values are held apart until the SET list is complete, since their marks stand in the
    // WHERE part behind it.
    std::vector<SqlValue> keyValues;
    for (const ColumnInfo* column : table.primaryKey()) {
        const SqlValue* value = columns.find(column->sqlName);
        if (!value)
            throw DatabaseError(QStringLiteral("An update of a whole \"%1\" row needs its key column \"%2\"")
                                    .arg(table.tableName(), column->sqlName));
        const QString name = quoteIdentifier(column->sqlName);
        keys << name + QStringLiteral(" = ?");
        keyValues.push_back(*value);
    }
    if (assignments.isEmpty()) {
        // Only the key is known: writing it back still reports whether the row exists.
        for (const ColumnInfo* column : table.primaryKey()) {
            assignments << quoteIdentifier(column->sqlName) + QStringLiteral(" = ?");
            // The dereference relies on the loop above, which has already thrown if a key column
            // was absent.
            arguments.push_back(*columns.find(column->sqlName));
        }
    }
    arguments.insert(arguments.end(), keyValues.begin(), keyValues.end());
    return SqlStatement(QStringLiteral("UPDATE ") + quotedTable(table) + QStringLiteral(" SET ")
                            + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                            + keys.join(QStringLiteral(" AND ")),
                        std::move(arguments));
}

SqlStatement updateStatement(const TableInfo& table, const ColumnMap& columns, const Filter& filter)
{
    // SET needs at least one assignment, so an empty map is refused here instead of failing when
    // SQLite parses the text.
    if (columns.empty())
        throw DatabaseError(QStringLiteral("An update of \"%1\" needs at least one value").arg(table.tableName()));
    QStringList assignments;
    std::vector<SqlValue> arguments;
    // Unlike updateRowStatement, this may also assign key columns, and it leaves absent columns
    // alone even when they have a default.
    for (const auto& [name, value] : columns.entries()) {
        assignments << quoteIdentifier(declaredColumn(table, name).sqlName) + QStringLiteral(" = ?");
        arguments.push_back(value);
    }
    QString sql = QStringLiteral("UPDATE ") + quotedTable(table) + QStringLiteral(" SET ")
                  + assignments.join(QStringLiteral(", "));
    // Must follow the loop above, so that the filter's values land behind the SET values.
    sql += whereClause(table, filter, arguments);
    return SqlStatement(std::move(sql), std::move(arguments));
}

SqlStatement deleteStatement(const TableInfo& table, const Filter& filter)
{
    std::vector<SqlValue> arguments;
    // whereClause fills `arguments` while its text is being appended, so both are complete before
    // they are moved into the statement.
    QString sql = QStringLiteral("DELETE FROM ") + quotedTable(table) + whereClause(table, filter, arguments);
    return SqlStatement(std::move(sql), std::move(arguments));
}

}  // namespace kestrune
