#pragma once
// The one-row writes of the demo generator: a plain insert and an upsert on the primary key, the
// same statements the database object's insert and upsert operations run. Each one runs the
// integrity check for inserting first and refuses a companion that lacks a required column.
// Identifiers come from our own table declarations only; every value is bound.

#include "core/database/database.h"

#include <QCoroTask>

#include <QStringList>

namespace kestrune::demo_writes {

// INSERT INTO the table with the companion's present columns, then ON CONFLICT over the primary
// key columns DO UPDATE SET every present column to the proposed value. Absent columns keep their
// stored values on a conflict and take their default (or NULL) on a fresh row.
SqlStatement upsertStatement(const TableInfo& table, const ColumnMap& columns);

// A plain insert; an existing key fails with SQLite's constraint error.
template <typename Table>
QCoro::Task<> insertRow(AppDatabase& database, const Table& table, const typename Table::Companion& companion)
{
    // Everything that reads `table` and `companion` happens before the first suspension.
    ensureIntegrity(table, companion, true);
    SqlStatement statement = insertStatement(table.info(), companion.toColumns());
    co_await database.executor().run(std::move(statement));
}

// An upsert on the primary key.
template <typename Table>
QCoro::Task<> upsertRow(AppDatabase& database, const Table& table, const typename Table::Companion& companion)
{
    ensureIntegrity(table, companion, true);
    SqlStatement statement = upsertStatement(table.info(), companion.toColumns());
    co_await database.executor().run(std::move(statement));
}

}  // namespace kestrune::demo_writes
