#pragma once
// SQL texts built from our own table declarations. Only identifiers of the declarations are
// spliced into the text; every value is a bound argument.

#include "core/database/sqlite_file.h"
#include "core/database/table_descriptor.h"

namespace kestrune {

// INSERT INTO the table with the present columns, or DEFAULT VALUES when none is present.
// Throws DatabaseError for a column name the table does not declare.
SqlStatement insertStatement(const TableInfo& table, const ColumnMap& columns);

}  // namespace kestrune
