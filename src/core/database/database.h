#pragma once
// The application's one database object: the 21 tables of the local SQLite file
// "kestrune.sqlite" in the documents folder, its schema version and its migration. Nothing is
// opened at construction; the file opens at the first statement and stays open for the
// application's lifetime.

#include "core/database/database.g.h"
#include "core/database/migration.h"

namespace kestrune {

class AppDatabase : public GeneratedAppDatabase {
public:
    static constexpr int schemaVersion = 8;

    AppDatabase();

    // Creation of all tables for a new file, and the upgrade steps for an older one.
    static MigrationStrategy migration();
};

}  // namespace kestrune
