#pragma once
// Makes every warning the QML engine prints (a binding loop, a type error, an unknown property, a
// failed import, console.warn) a failure of the test that is running, so that a screen's console
// stays clean. Output still goes where it went. None is allowed: Qt 6.4's own controls print none
// on these screens (a warning that had to be allowed would be listed in qml_warnings.cpp by its
// text, with the reason).

#include <QString>

namespace kestrune::test {

// Installed once for the process, by the test main of every binary that shows QML.
void failTestsOnQmlWarnings();

// Whether `message` (with the file and category of its context) is one the engine printed;
// exposed for the harness's own test.
bool isQmlWarning(const QString& file, const QString& category, const QString& message);

}  // namespace kestrune::test
