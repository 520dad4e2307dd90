#pragma once
// Where the application keeps its files.

#include <QString>
#include <optional>

namespace kestrune::paths {

// The application's own data folder (on Linux under $XDG_DATA_HOME), never the user's
// Documents. A missing folder is created for the owner alone (0700). Nothing when the
// platform names none or the folder cannot be created.
std::optional<QString> dataDirectory();

// Replaces the answer of dataDirectory() (tests); reset with clearDataDirectoryOverride().
void overrideDataDirectory(std::optional<QString> directory);
void clearDataDirectoryOverride();

}  // namespace kestrune::paths
