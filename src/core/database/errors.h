#pragma once
// Failures of the local database. Every one carries its message as what(); SqliteError adds the
// engine's result codes so callers can tell a constraint error from any other.

#include <QString>

#include <stdexcept>

namespace kestrune {

// Any failure of the database layer: opening, reading a row, refusing a companion.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A statement SQLite refused. `extendedCode` keeps the detail of constraint errors
// (SQLITE_CONSTRAINT_UNIQUE, SQLITE_CONSTRAINT_CHECK, ...).
class SqliteError : public DatabaseError {
public:
    SqliteError(const QString& message, int resultCode, int extendedCode)
        : DatabaseError(message), resultCode_(resultCode), extendedCode_(extendedCode)
    {
    }
    int resultCode() const { return resultCode_; }
    int extendedCode() const { return extendedCode_; }

private:
    int resultCode_;
    int extendedCode_;
};

// A companion refused by the integrity check before any statement ran.
class IntegrityError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A file this build must not change: it was written by a newer version, or it holds tables that
// are not ours. It is left exactly as it was.
class RefusedFileError : public DatabaseError {
public:
    enum class Reason { newerVersion, notOurs };
    RefusedFileError(Reason reason, const QString& message) : DatabaseError(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// No folder to keep the database file in.
class MissingFolderError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A read whose result has the wrong shape: a single-or-null read that matched more than one row.
class StateError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

}  // namespace kestrune
