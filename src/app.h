#pragma once
// Entry of the App library: the host calls kestruneMain() with its command line.

namespace kestrune {

// Runs the application inside an existing QGuiApplication; returns its exit code.
int kestruneMain();

}  // namespace kestrune
