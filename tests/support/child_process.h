#pragma once
// Runs one case of this test binary in a child process with its own environment, so cases that
// change HOME or the session bus leave the rest of the suite alone. The child is bounded: when it
// does not end in time, its whole process group is killed.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace kestrune::test {

struct ChildRun {
    bool finished = false;  // false: it had to be killed
    int exitCode = -1;
    QString output;  // stdout and stderr together

    // The child ran exactly one test and it passed (a filter that matches nothing also exits 0).
    bool passedOneTest() const;
};

// Arguments that make this test binary run only `testName` ("Suite.DISABLED_Case").
QStringList childTestArguments(const QString& testName);

// Path of the running test binary.
QString testBinary();

// The current environment without anything that steers GoogleTest (output files, sharding,
// filters), which would otherwise leak into the child.
QProcessEnvironment childEnvironment();

ChildRun runChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QString& workingDirectory, std::chrono::milliseconds limit);

}  // namespace kestrune::test
