#pragma once
// What a test reads straight from the database's tables, beside the code under test.

#include "core/database/database.h"
#include "platform/async/task.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace kestrune::test {

// The first column of the row `sql` reads with `id` bound, as text (integers in decimal); absent
// for NULL. Throws when there is no row.
inline std::optional<QString> storedText(AppDatabase& database, const QString& sql, const QString& id)
{
    const std::vector<SqlRow> rows = async::waitFor(database.selectRaw(sql, {SqlValue(id)}));
    if (rows.empty())
        throw std::runtime_error("no row");
    const SqlValue value = rows.front().values().front();
    if (isNull(value))
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return QString::number(std::get<qint64>(value));
}

// The number of rows in `table` (one of ours).
inline qint64 rowCount(AppDatabase& database, const QString& table)
{
    const std::vector<SqlRow> rows = async::waitFor(database.selectRaw("SELECT COUNT(*) FROM " + table));
    return std::get<qint64>(rows.front().values().front());
}

}  // namespace kestrune::test
