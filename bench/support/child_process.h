#pragma once
// Benchmarks that measure a fresh process start this same program in a child role, which reports
// one line "report <monotonic seconds> <peak RSS in KiB> <renderer>" on its standard output. For
// comparison with the application they start the bare Qt Quick window (support/bare_window.h),
// which reports the same line.

#include "support/window_bench.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace kestrune::bench {

// Copies the files of a prepared data folder, so that each child starts from the same data.
inline bool copyFolder(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

inline double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Writes the child's report line: now, the peak memory so far and the window's renderer.
inline void reportFromChild(QQuickWindow* window)
{
    const double at = monotonicSeconds();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("report %.6f %ld %s\n", at, usage.ru_maxrss, rendererName(window));
    std::fflush(stdout);
}

struct ChildReport {
    double seconds = 0;  // from just before the start to the report
    double peakRssMb = 0;
    std::string renderer;
};

// Starts `program` with `arguments` in a fresh home (no keychain, settings or caches carried
// between runs) and gives its standard output, when it ended well; `started` is set to the
// monotonic time just before the start.
inline std::optional<QByteArray> runProgramOutput(const QString& program, const QStringList& arguments, int timeoutMs,
                                                  double* started = nullptr)
{
    QTemporaryDir home;
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (started)
        *started = monotonicSeconds();
    child.start(program, arguments);
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    return child.readAllStandardOutput();
}

// The same for this program in a child role.
inline std::optional<QByteArray> runChildOutput(const QStringList& arguments, int timeoutMs, double* started = nullptr)
{
    return runProgramOutput(QString::fromLocal8Bit(program_invocation_name), arguments, timeoutMs, started);
}

// Runs `program` as a child that reports; nothing when it failed or reported nothing.
inline std::optional<ChildReport> runReportingProgram(const QString& program, const QStringList& arguments,
                                                      int timeoutMs = 60000)
{
    double started = 0;
    const std::optional<QByteArray> output = runProgramOutput(program, arguments, timeoutMs, &started);
    if (!output)
        return std::nullopt;
    // The application writes its console lines to the same output: find the report among them.
    const qsizetype at = output->lastIndexOf("report ");
    double reportedAt = 0;
    long rssKb = 0;
    char renderer[16] = {};
    if (at < 0 || std::sscanf(output->constData() + at, "report %lf %ld %15s", &reportedAt, &rssKb, renderer) != 3)
        return std::nullopt;
    return ChildReport{reportedAt - started, static_cast<double>(rssKb) / 1024.0, renderer};
}

// This program in a child role that reports.
inline std::optional<ChildReport> runChildProcess(const QStringList& arguments, int timeoutMs = 60000)
{
    return runReportingProgram(QString::fromLocal8Bit(program_invocation_name), arguments, timeoutMs);
}

}  // namespace kestrune::bench
