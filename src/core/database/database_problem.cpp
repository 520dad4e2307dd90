/*
 * Sorts failures of the database file or its folder into kinds, keeping the failure's own text
 * beside them. A caught exception is thrown again and matched by type, and a SQLite failure
 * further by its result code; a failed write into the folder is matched by its errno value. After
 * opening, a failure that does not mean damage gives an empty result.
 */
#include "core/database/database_problem.h"

#include "core/database/errors.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace kestrune {

std::optional<DatabaseProblem> DatabaseProblem::of(std::exception_ptr failure, const QString& path, bool opening)
{
    if (!failure)
        return std::nullopt;
    Kind kind = Kind::other;
    QString detail;
    try {
        // An exception_ptr shows its type only when thrown again. The std::exception handler has
        // to stay below the database ones, whose types derive from it, or it would catch them
        // first and leave the kind at other.
        std::rethrow_exception(failure);
    } catch (const SqliteError& error) {
        detail = error.message();
        switch (error.resultCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: kind = Kind::busy; break;
        case SQLITE_FULL: kind = Kind::diskFull; break;
        case SQLITE_READONLY: kind = Kind::readOnly; break;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: kind = Kind::noAccess; break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: kind = Kind::damaged; break;
        default: break;
        }
    } catch (const RefusedFileError& error) {
        detail = error.message();
        kind = error.reason() == RefusedFileError::Reason::newerVersion ? Kind::newerVersion : Kind::notOurs;
    } catch (const MissingFolderError& error) {
        detail = error.message();
        kind = Kind::missingFolder;
    } catch (const std::exception& error) {
        detail = QString::fromUtf8(error.what());
    } catch (...) {
        detail = QStringLiteral("Unknown error");
    }
    // Later, only a damaged file is the file's problem; a full disk or a lock is the statement's.
    if (!opening && kind != Kind::damaged)
        return std::nullopt;
    return DatabaseProblem{kind, kind == Kind::missingFolder ? QString() : path, detail};
}

bool DatabaseProblem::isNoSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

DatabaseProblem DatabaseProblem::ofFolder(const QString& folder, int error)
{
    // An errno value outside both groups, such as EIO, keeps this kind.
    Kind kind = Kind::folderUnwritable;
    if (isNoSpace(error))
        kind = Kind::folderFull;
    else if (error == EACCES || error == EPERM || error == EROFS)
        kind = Kind::folderReadOnly;
    return DatabaseProblem{kind, folder, QString::fromLocal8Bit(std::strerror(error))};
}

}  // namespace kestrune
