#pragma once
// Bringing a file's schema to the current version at opening. The stored version is SQLite's
// user_version; 0 is a file that was never versioned (a new one included).

#include "core/database/sqlite_file.h"

#include <QStringList>

#include <functional>

namespace kestrune {

struct MigrationStrategy {
    // Runs for a file at version 0.
    std::function<void(SqliteFile&)> onCreate;
    // Runs for a file at an older version `from`, to bring it to `to`.
    std::function<void(SqliteFile&, int from, int to)> onUpgrade;
};

// Whether a table of that name with these columns (in order) is one of ours, as the creation makes
// it.
using OwnTableCheck = std::function<bool(const QString& table, const QStringList& columns)>;

// Throws RefusedFileError, changing nothing, for a file this build must leave alone: one stored at
// a version newer than `currentVersion`, whose tables it does not know, and an unversioned one that
// holds tables (or indexes, views, triggers) that are not ours, which is some other program's file.
// An unversioned file holding only tables of ours is a creation cut short, and is completed.
void refuseForeignFile(SqliteFile& file, int currentVersion, const OwnTableCheck& isOwnTable);

// Reads the stored version; creates or upgrades as needed and writes `currentVersion` only after
// that succeeded. A file stored at a newer version is refused and left as it is: running this
// build's steps over tables it does not know could destroy their data.
void applyMigration(SqliteFile& file, int currentVersion, const MigrationStrategy& strategy);

}  // namespace kestrune
