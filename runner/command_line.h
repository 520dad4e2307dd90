#pragma once
// What the command line asks of the host before anything starts: "--help" (or "-h") prints the
// usage and "--version" (or "-v") the version, to standard output, and the program ends there,
// without a display and without asking a running Kestrune anything. Other arguments are Qt's.

#include <cstdio>
#include <optional>
#include <vector>

namespace kestrune::host {

// The one id of the desktop entry, the icon, the AppStream metainfo and the window's class.
inline constexpr const char* applicationId = "app.kestrune.Kestrune";

// The exit code when the command line was answered; nothing when the application is to start.
std::optional<int> answerCommandLine(int argc, char** argv, std::FILE* out = stdout);

// The arguments for the application object (ending in a null pointer): argv, and unless it names
// one, the X11 instance name that makes the window's class the application's id ("-name" and the
// id, which Qt's X11 platform reads and takes out; on Wayland the desktop file name is the id).
std::vector<char*> applicationArguments(int argc, char** argv);

}  // namespace kestrune::host
