#pragma once
// Another program's hold on the database file: a second connection that keeps a lock until
// released, and a shorter wait for such a lock while a test needs one.

#include "core/database/sqlite_file.h"

#include <QString>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace kestrune::test {

// A second connection to the file holding a lock (`begin`: "BEGIN IMMEDIATE" or "BEGIN
// EXCLUSIVE") until released.
class HeldLock {
public:
    HeldLock(const QString& path, const char* begin)
    {
        sqlite3_open(path.toUtf8().constData(), &db_);
        exec(begin);
    }
    ~HeldLock()
    {
        release();
        sqlite3_close(db_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    void release()
    {
        if (held_)
            exec("COMMIT");
        held_ = false;
    }

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("lock: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
    bool held_ = true;
};

// The busy timeout of the files opened while it lives.
class BusyTimeout {
public:
    explicit BusyTimeout(std::chrono::milliseconds timeout) { SqliteFile::setBusyTimeout(timeout); }
    ~BusyTimeout() { SqliteFile::setBusyTimeout(SqliteFile::defaultBusyTimeout); }
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;
};

}  // namespace kestrune::test
