#include "core/database/migration.h"

#include "core/database/errors.h"

namespace kestrune {

void applyMigration(SqliteFile& file, int currentVersion, const MigrationStrategy& strategy)
{
    const int stored = file.userVersion();
    if (stored == currentVersion)
        return;
    if (stored > currentVersion)
        throw DatabaseError(QStringLiteral("The database file %1 has schema version %2, newer than version %3 that "
                                           "this version of Kestrune supports; the file was left unchanged")
                                .arg(file.path(), QString::number(stored), QString::number(currentVersion)));
    if (stored == 0) {
        if (strategy.onCreate)
            strategy.onCreate(file);
    } else if (strategy.onUpgrade) {
        strategy.onUpgrade(file, stored, currentVersion);
    }
    file.setUserVersion(currentVersion);
}

}  // namespace kestrune
