#pragma once
// The words for a database file, or a data folder, that cannot be used: a title, what happened to
// which file or folder and what the user can do, and whether moving the file aside can help.

#include "core/database/database_problem.h"

#include <QString>

namespace kestrune::storage {

QString problemTitle(DatabaseProblem::Kind kind);
// Names the file by its full path (the folder, for a folder's problem; none for a missing one).
QString problemMessage(const DatabaseProblem& problem);
// Only where the file itself is the trouble: a lock, a full disk or a read-only folder are not
// mended by renaming it, and a newer version's file is kept for that version.
bool canMoveAside(DatabaseProblem::Kind kind);

}  // namespace kestrune::storage
