#pragma once
// The Linux host's duties: open the main window with the App library inside it, keep the window's
// initial frame, set up the platform services, and quit when the last window closes.

#include "app.h"

#include <memory>

namespace kestrune::host {

// Starts App in the existing QGuiApplication and sets up the main window and the platform
// services, in that order. Null when the window could not be made.
std::unique_ptr<AppRuntime> openMainWindow();

// The platform services App relies on, in this order: secure storage, preferences, the SQLite
// library, URL opening.
void registerPlugins();

// The program: the application object, the window, the event loop; the loop's result.
int run(int argc, char** argv);

}  // namespace kestrune::host
