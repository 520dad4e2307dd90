#pragma once
// Records the SQL text of every statement the database runs, through SQLite's own trace hook on
// the worker's connection (opening the file if it is not open yet), so that a test can count the
// reads an operation makes. It detaches itself when it goes, so it must go before the database.

#include "core/database/database.h"
#include "platform/async/task.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>

#include <mutex>

namespace kestrune::test {

class StatementLog {
public:
    explicit StatementLog(AppDatabase& database) : database_(database)
    {
        async::waitFor(database_.executor().submit<void>([this](SqliteFile& file) {
            sqlite3_trace_v2(file.handle(), SQLITE_TRACE_STMT, &StatementLog::traced, this);
        }));
    }
    ~StatementLog()
    {
        async::waitFor(database_.executor().submit<void>(
            [](SqliteFile& file) { sqlite3_trace_v2(file.handle(), 0, nullptr, nullptr); }));
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    QStringList texts() const
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        texts_.clear();
    }
    // Statements that read from `table`: SELECTs naming it after FROM.
    int readsOf(const QString& table) const
    {
        const QRegularExpression from(
            QStringLiteral("^\\s*SELECT\\b.*\\bFROM\\s+\"?%1\"?(\\s|$)").arg(QRegularExpression::escape(table)),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        int count = 0;
        for (const QString& text : texts())
            count += from.match(text).hasMatch() ? 1 : 0;
        return count;
    }

private:
    static int traced(unsigned, void* context, void*, void* sql)
    {
        auto* self = static_cast<StatementLog*>(context);
        std::lock_guard lock(self->mutex_);
        self->texts_.append(QString::fromUtf8(static_cast<const char*>(sql)));
        return 0;
    }

    AppDatabase& database_;
    mutable std::mutex mutex_;
    QStringList texts_;
};

}  // namespace kestrune::test
