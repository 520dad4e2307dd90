#pragma once
// Bringing a file's schema to the current version at opening. The stored version is SQLite's
// user_version; 0 is a file that was never versioned (a new one included).

#include "core/database/sqlite_file.h"

#include <functional>

namespace kestrune {

struct MigrationStrategy {
    // Runs for a file at version 0.
    std::function<void(SqliteFile&)> onCreate;
    // Runs for a file at an older version `from`, to bring it to `to`.
    std::function<void(SqliteFile&, int from, int to)> onUpgrade;
};

// Reads the stored version; creates or upgrades as needed and writes `currentVersion` only after
// that succeeded. A file stored at a newer version is refused and left as it is: running this
// build's steps over tables it does not know could destroy their data.
void applyMigration(SqliteFile& file, int currentVersion, const MigrationStrategy& strategy);

}  // namespace kestrune
