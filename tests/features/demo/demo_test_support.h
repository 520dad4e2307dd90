#pragma once
// A temporary database under a fixed clock for the demo tests, and small readers of its rows.

#include "core/database/database.h"
#include "platform/async/task.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kestrune::test {

// The tables the demo data lives in.
inline const QStringList kDemoTables{
    "slippage_risks",  "issue_activities",      "issue_references",  "velocity_snapshots", "capacity_snapshots",
    "milestones",      "planning_repositories", "team_availability", "team_members",       "repo_workstreams",
    "planning_config", "repositories",          "workspaces"};

// A Tuesday morning in winter time; the sprints behind it cross the October change of clocks.
inline QDateTime demoNow()
{
    return localTime(2026, 3, 10, 10, 15, 30, 250);
}

struct DemoDatabase {
    TempDataFolder dataFolder;
    FixedClock clock{demoNow()};
    AppDatabase database;

    void exec(const QString& sql) { async::waitFor(database.runRaw(sql)); }
    std::vector<SqlRow> select(const QString& sql) { return async::waitFor(database.selectRaw(sql)); }
    qint64 count(const QString& sql)
    {
        const auto rows = select(sql);
        return std::get<qint64>(rows.at(0).values().at(0));
    }
    // Every row of a table, by id, each as its cells' text forms.
    QList<QStringList> dump(const QString& table)
    {
        QList<QStringList> rows;
        for (const SqlRow& row : select("SELECT * FROM " + table + " ORDER BY id")) {
            QStringList cells;
            for (int i = 0; i < row.size(); ++i)
                cells << row.columnNames().at(i) + "=" + describeSqlValue(row.values().at(i));
            rows << cells;
        }
        return rows;
    }
};

inline const SqlValue& cell(const SqlRow& row, const char* column)
{
    const SqlValue* value = row.find(QString::fromUtf8(column));
    if (!value)
        throw std::logic_error(std::string("no column ") + column);
    return *value;
}
inline QString text(const SqlRow& row, const char* column)
{
    return std::get<QString>(cell(row, column));
}
inline qint64 integer(const SqlRow& row, const char* column)
{
    return std::get<qint64>(cell(row, column));
}
inline double real(const SqlRow& row, const char* column)
{
    return std::get<double>(cell(row, column));
}
inline bool null(const SqlRow& row, const char* column)
{
    return isNull(cell(row, column));
}

}  // namespace kestrune::test
