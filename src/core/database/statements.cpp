#include "core/database/statements.h"

#include <QStringList>

namespace kestrune {

namespace {
// The declared column for a map entry; a name from anywhere else never reaches SQL text.
const ColumnInfo& declaredColumn(const TableInfo& table, const QString& name)
{
    const ColumnInfo* column = table.findColumn(name);
    if (!column)
        throw DatabaseError(QStringLiteral("Table \"%1\" has no column \"%2\"").arg(table.tableName(), name));
    return *column;
}
}  // namespace

SqlStatement insertStatement(const TableInfo& table, const ColumnMap& columns)
{
    SqlStatement statement;
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table.tableName());
    if (columns.empty()) {
        statement.sql = sql + QStringLiteral(" DEFAULT VALUES");
        return statement;
    }
    QStringList names;
    QStringList marks;
    statement.arguments.reserve(columns.size());
    for (const auto& [name, value] : columns.entries()) {
        names << quoteIdentifier(declaredColumn(table, name).sqlName);
        marks << QStringLiteral("?");
        statement.arguments.push_back(value);
    }
    statement.sql = sql + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                    marks.join(QStringLiteral(", ")) + u')';
    return statement;
}

}  // namespace kestrune
