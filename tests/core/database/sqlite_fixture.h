#pragma once
// Direct access to a database file, bypassing AppDatabase: building files of older versions by
// raw SQL and looking at what opening left behind.

#include "core/database/sql_value.h"
#include "platform/async/task.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace kestrune::test {

// Runs one or more statements on the file (created when missing) and closes it again.
inline void execSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK)
        throw std::runtime_error("SQL failed: " + message + " in " + sql.toStdString());
}

// The first column of every result row, as text ("NULL" for NULL).
inline QStringList queryColumn(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("query failed: " + message);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

inline int userVersionOf(const QString& path)
{
    return queryColumn(path, QStringLiteral("PRAGMA user_version")).value(0).toInt();
}

// Tables in the order they were created.
inline QStringList tablesOf(const QString& path)
{
    return queryColumn(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
}

inline QStringList columnsOf(const QString& path, const QString& table)
{
    return queryColumn(path, QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
}

// "<type> <NULL|NOT NULL> <default or ->" of one column, as SQLite reports it.
inline QString columnShape(const QString& path, const QString& table, const QString& column)
{
    return queryColumn(path, QStringLiteral("SELECT type || ' ' || CASE \"notnull\" WHEN 1 THEN 'NOT NULL' "
                                            "ELSE 'NULL' END || ' ' || COALESCE(dflt_value, '-') FROM "
                                            "pragma_table_info('%1') WHERE name = '%2'")
                                 .arg(table, column))
        .value(0);
}

inline QString tableSqlOf(const QString& path, const QString& table)
{
    return queryColumn(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table)).value(0);
}

inline int rowCount(const QString& path, const QString& table)
{
    return queryColumn(path, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).value(0).toInt();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Shorthand for awaiting a task in a test.
template <typename T>
T run(QCoro::Task<T> task)
{
    return async::waitFor(std::move(task));
}

}  // namespace kestrune::test
