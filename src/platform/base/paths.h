#pragma once
// Where the application keeps its files.

#include <QString>
#include <optional>

namespace kestrune::paths {

// The application's own documents folder: on Linux its data folder (under $XDG_DATA_HOME), never
// the user's Documents. A missing folder is created for the owner alone (0700). Nothing when the
// platform names none or the folder cannot be created.
std::optional<QString> documentsDirectory();

// Replaces the answer of documentsDirectory() (tests); reset with clearDocumentsDirectoryOverride().
void overrideDocumentsDirectory(std::optional<QString> directory);
void clearDocumentsDirectoryOverride();

}  // namespace kestrune::paths
