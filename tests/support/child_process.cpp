/*
 * Runs a program as a bounded child process and reports how it ended. The helpers supply the
 * binary's path, the arguments for a single case and a filtered environment, which a caller hands
 * to runChild(). Its ChildRun then carries the outcome and the merged output, from which
 * passedOneTest() judges success.
 */
#include "support/child_process.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace kestrune::test {

bool ChildRun::passedOneTest() const
{
    return finished && exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."));
}

QStringList childTestArguments(const QString& testName)
{
    // GoogleTest skips DISABLED_ cases by default, so the second flag is what lets the child run
    // one.
    return {QStringLiteral("--gtest_filter=") + testName, QStringLiteral("--gtest_also_run_disabled_tests")};
}

QString testBinary()
{
    return QCoreApplication::applicationFilePath();
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QStringLiteral("GTEST_")))
            environment.remove(name);
    }
    return environment;
}

ChildRun runChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QString& workingDirectory, std::chrono::milliseconds limit)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that a hung child and everything it started (a bus daemon, a
    // keyring daemon) can be killed together.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();

    ChildRun run;
    // A failed start keeps finished false and exitCode -1, with the reason as output.
    if (!process.waitForStarted()) {
        run.output = QStringLiteral("could not start %1: %2").arg(program, process.errorString());
        return run;
    }
    run.finished = process.waitForFinished(static_cast<int>(limit.count()));
    // After setsid() the child's pid is also its group's id; negated, it addresses the whole
    // group.
    if (!run.finished) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        // Reaps the killed child; finished stays false.
        process.waitForFinished(10'000);
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    // A child that was killed or crashed has no meaningful exit code, so it gets -1.
    run.exitCode = run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

}  // namespace kestrune::test
