#pragma once
// Where the application keeps its files.

#include <QString>
#include <optional>

namespace kestrune::paths {

// The user's documents folder, or nothing when the platform has none.
std::optional<QString> documentsDirectory();

// Replaces the answer of documentsDirectory() (tests); reset with clearDocumentsDirectoryOverride().
void overrideDocumentsDirectory(std::optional<QString> directory);
void clearDocumentsDirectoryOverride();

}  // namespace kestrune::paths
