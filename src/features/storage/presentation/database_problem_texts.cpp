/*
 * Turns a database problem into the words shown to the user and decides whether moving the file
 * aside is offered. Two switches run over the same kinds, one for a short title and one for a
 * longer message with the path put in. The functions keep no state and depend on their arguments
 * alone. Messages and canMoveAside have to agree: the texts that speak of moving the file aside
 * are those of the kinds for which it returns true.
 */
#include "features/storage/presentation/database_problem_texts.h"

namespace kestrune::storage {

using Kind = DatabaseProblem::Kind;

// The switch has no default label, so a compiler that checks enum switches can point out a kind
// added later. Until it gets a case, such a kind falls through to the general title at the end.
QString problemTitle(Kind kind)
{
    switch (kind) {
    case Kind::missingFolder: return QStringLiteral("There is no folder for the database");
    case Kind::busy: return QStringLiteral("The database is in use by another program");
    case Kind::diskFull: return QStringLiteral("The disk is full");
    case Kind::readOnly: return QStringLiteral("The database cannot be written");
    case Kind::noAccess: return QStringLiteral("The database file cannot be opened");
    case Kind::damaged: return QStringLiteral("The database file is damaged");
    case Kind::notOurs: return QStringLiteral("The database file belongs to another program");
    case Kind::newerVersion: return QStringLiteral("The database file is from a newer version of Kestrune");
    case Kind::folderReadOnly:
    case Kind::folderUnwritable: return QStringLiteral("The data folder cannot be written");
    case Kind::folderFull: return QStringLiteral("The disk is full");
    // Leaves the switch to share the general title with values that match no case.
    case Kind::other: break;
    }
    return QStringLiteral("The database cannot be opened");
}

QString problemMessage(const DatabaseProblem& problem)
{
    // For the folder kinds this path is the folder's. Each text makes one arg call, so a path that
    // itself contains "%2" goes in unchanged; a second chained call would replace that part of the
    // path.
    const QString& file = problem.path;
    switch (problem.kind) {
    // The one text without a place for the path, so problem.path goes unused here.
    case Kind::missingFolder:
        return QStringLiteral("Kestrune found no data folder to keep its database in. Check that your home folder "
                              "can be written, then try again.");
    case Kind::busy:
        return QStringLiteral("Another program is holding %1. Close it (a database tool that has the file open, "
                              "for example), then try again.")
            .arg(file);
    case Kind::diskFull:
        return QStringLiteral("There is no room left on the disk that holds %1. Free some space, then try again.")
            .arg(file);
    case Kind::readOnly:
        return QStringLiteral("%1 or its folder cannot be written. Check their permissions, then try again.").arg(file);
    case Kind::noAccess:
        return QStringLiteral("%1 cannot be opened. Check that its folder exists and that both may be read and "
                              "written, then try again.")
            .arg(file);
    case Kind::damaged:
        return QStringLiteral("Kestrune cannot read %1: it is not a database, or it was damaged. It has not been "
                              "changed. Try again, or move it aside (it is kept under a new name in the same folder) "
                              "and start with a new, empty database.")
            .arg(file);
    case Kind::notOurs:
        return QStringLiteral("%1 holds tables that Kestrune did not make, so it was left as it is. Put the right "
                              "file back and try again, or move this one aside (it is kept under a new name in the "
                              "same folder) and start with a new, empty database.")
            .arg(file);
    case Kind::newerVersion:
        return QStringLiteral("%1 was written by a newer version of Kestrune, which this version cannot use without "
                              "putting its data at risk. It has not been changed. Open it with that newer version.")
            .arg(file);
    // Shares its title with folderUnwritable but not its message: here the advice is about
    // permissions and a read-only mount.
    case Kind::folderReadOnly:
        return QStringLiteral("Kestrune keeps its data in %1, and that folder is read-only. Check its permissions "
                              "(and that its disk is not mounted read-only), then try again.")
            .arg(file);
    case Kind::folderFull:
        return QStringLiteral("There is no space left on the disk that holds %1, where Kestrune keeps its data. "
                              "Free some space, then try again.")
            .arg(file);
    case Kind::folderUnwritable:
        return QStringLiteral("Kestrune keeps its data in %1, and nothing can be written there. Check the folder "
                              "and its disk, then try again.")
            .arg(file);
    case Kind::other: break;
    }
    return QStringLiteral("Kestrune cannot open %1. Try again, or move it aside (it is kept under a new name in the "
                          "same folder) and start with a new, empty database.")
        .arg(file);
}

bool canMoveAside(Kind kind)
{
    // Unlike the switches, a kind added later needs a decision here without any compiler warning:
    // it is false until named.
    return kind == Kind::damaged || kind == Kind::notOurs || kind == Kind::other;
}

}  // namespace kestrune::storage
