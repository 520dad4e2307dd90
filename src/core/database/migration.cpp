/*
 * Decides from the stored user_version whether a file may be used, then brings its schema up to
 * date. refuseForeignFile only reads, so it can run before anything is written; applyMigration
 * repeats the version check itself and does not rely on that call. The version is written last, as
 * the mark that the creation or upgrade step finished.
 */
#include "core/database/migration.h"

#include "core/database/errors.h"

namespace kestrune {

namespace {

void refuseNewerVersion(SqliteFile& file, int stored, int currentVersion)
{
    if (stored > currentVersion)
        throw RefusedFileError(RefusedFileError::Reason::newerVersion,
                               QStringLiteral("The database file %1 has schema version %2, newer than version %3 that "
                                              "this version of Kestrune supports; the file was left unchanged")
                                   .arg(file.path(), QString::number(stored), QString::number(currentVersion)));
}

QString textAt(const SqlRow& row, int column)
{
    // A value that is not text, NULL included, reads as an empty string; a column past the end
    // throws.
    const SqlValue& value = row.values().at(static_cast<std::size_t>(column));
    const auto* text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

}  // namespace

void refuseForeignFile(SqliteFile& file, int currentVersion, const OwnTableCheck& isOwnTable)
{
    const int stored = file.userVersion();
    refuseNewerVersion(file, stored, currentVersion);
    // A non-zero version that is not newer is accepted here without a look at its tables.
    if (stored != 0)
        return;
    // The engine's own objects (sqlite_sequence, the indexes of unique keys) come with our tables.
    const StatementResult objects = file.execute(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    // All strange names are gathered before the throw, so that the message lists them together. An
    // index, view or trigger skips the column check and always counts as strange.
    QStringList strangers;
    for (const SqlRow& object : objects.rows) {
        const QString type = textAt(object, 0);
        const QString name = textAt(object, 1);
        if (type == QLatin1String("table")) {
            QStringList columns;
            for (const SqlRow& column :
                 file.execute({QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {name}}).rows)
                columns << textAt(column, 0);
            if (isOwnTable(name, columns))
                continue;
        }
        strangers << name;
    }
    if (!strangers.isEmpty())
        throw RefusedFileError(RefusedFileError::Reason::notOurs,
                               QStringLiteral("The database file %1 holds tables that Kestrune did not make (%2); the "
                                              "file was left unchanged")
                                   .arg(file.path(), strangers.join(QStringLiteral(", "))));
}

void applyMigration(SqliteFile& file, int currentVersion, const MigrationStrategy& strategy)
{
    const int stored = file.userVersion();
    if (stored == currentVersion)
        return;
    refuseNewerVersion(file, stored, currentVersion);
    if (stored == 0) {
        if (strategy.onCreate)
            strategy.onCreate(file);
    } else if (strategy.onUpgrade) {
        strategy.onUpgrade(file, stored, currentVersion);
    }
    // Not reached when a step throws, so the steps themselves leave the old version for the next
    // opening to find.
    file.setUserVersion(currentVersion);
}

}  // namespace kestrune
