#pragma once
// Makes every warning the QML engine prints (a binding loop, a type error, an unknown property, a
// failed import, console.warn) a failure of the test that is running, so that a screen's console
// stays clean. The few warnings Qt 6.4 prints for its own controls are allowed, each by its text
// and with the reason (qml_warnings.cpp). Output still goes where it went.

#include <QString>

namespace kestrune::test {

// Installed once for the process, by the test main of every binary that shows QML.
void failTestsOnQmlWarnings();

// Whether `message` (with the file of its context) is one the engine printed, and whether it is
// one of the allowed ones; exposed for the harness's own test.
bool isQmlWarning(const QString& file, const QString& category, const QString& message);
bool isAllowedQmlWarning(const QString& message);

}  // namespace kestrune::test
