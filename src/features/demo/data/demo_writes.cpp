/*
 * Builds the upsert by extending the plain insert with a conflict clause made of quoted names
 * only, so the values the insert binds serve both outcomes.
 */
#include "features/demo/data/demo_writes.h"

namespace kestrune::demo_writes {

SqlStatement upsertStatement(const TableInfo& table, const ColumnMap& columns)
{
    // The insert part checks every column name against the declaration.
    SqlStatement statement = insertStatement(table, columns);
    // With no columns there is nothing to assign, and an empty SET list would not be valid SQL.
    if (columns.empty())
        return statement;
    QStringList key;
    for (const ColumnInfo* column : table.primaryKey())
        key << quoteIdentifier(column->sqlName);
    QStringList assignments;
    for (const auto& entry : columns.entries()) {
        const QString name = quoteIdentifier(table.findColumn(entry.first)->sqlName);
        assignments << name + QStringLiteral(" = \"excluded\".") + name;
    }
    statement.sql += QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) +
                     QStringLiteral(") DO UPDATE SET ") + assignments.join(QStringLiteral(", "));
    return statement;
}

}  // namespace kestrune::demo_writes
