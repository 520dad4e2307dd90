#pragma once
// Why the application cannot use its database file, in the terms a person can act on: another
// program holds it, the disk is full, the folder is read-only, the file is damaged or some other
// program's, or it was written by a newer version; or its folder cannot be written at all. Made
// from the failure of an opening, of a statement that found the file damaged, or of a write into
// the folder.

#include <QString>

#include <exception>
#include <optional>

namespace kestrune {

struct DatabaseProblem {
    enum class Kind {
        missingFolder,  // no data folder could be had
        busy,           // another program holds the file's lock
        diskFull,
        readOnly,      // the file or its folder cannot be written
        noAccess,      // the file cannot be opened at all (permissions, a folder in its place)
        damaged,       // not a database, or a damaged one
        notOurs,       // a database of some other program
        newerVersion,  // written by a newer version of the application
        other,
        // The data folder itself, where nothing could be written (`path` is the folder).
        folderReadOnly,
        folderFull,
        folderUnwritable,  // for another reason
    };

    Kind kind = Kind::other;
    // The file's full path; empty when there is no folder to put it in.
    QString path;
    // The failure's own message.
    QString detail;

    friend bool operator==(const DatabaseProblem&, const DatabaseProblem&) = default;

    // What the failure says of the file, for an opening failure (`opening`) or a statement's; a
    // statement's failure is a problem only when it found the file damaged. Nothing for failures
    // that are not the database's (a refused companion, a constraint).
    static std::optional<DatabaseProblem> of(std::exception_ptr failure, const QString& path, bool opening);
    // What the system's error `error` (an errno value) of a write into `folder` says of it.
    static DatabaseProblem ofFolder(const QString& folder, int error);
    // The errno values of a disk, or the user's share of it, that has no room left.
    static bool isNoSpace(int error);
};

}  // namespace kestrune
