// Start-up: each iteration starts a fresh process of this program in its child role, which opens
// the host's main window and reports the monotonic time of the window's first frame and its peak
// resident memory. The iteration's time is from just before the process was started to that
// frame; "first_frame_median_ms" and "peak_rss_mb" are the medians over the iterations.
#include "host.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr const char* childFlag = "--startup-child";

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The child: the host's start-up, then one line "first-frame <monotonic time> <peak RSS in KiB>".
int runChild(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    auto runtime = kestrune::host::openMainWindow();
    if (!runtime)
        return 1;
    QObject::connect(runtime->window(), &QQuickWindow::frameSwapped, &application, [] {
        const double at = monotonicSeconds();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first-frame %.6f %ld\n", at, usage.ru_maxrss);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::SingleShotConnection);
    return QGuiApplication::exec();
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    const QString self = QString::fromLocal8Bit(program_invocation_name);
    std::vector<double> rssMb;
    std::vector<double> frameMs;
    for (auto _ : state) {
        // A fresh home each time: no keychain, settings or caches carried between runs.
        QTemporaryDir home;
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double started = monotonicSeconds();
        child.start(self, {QString::fromLatin1(childFlag)});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not show a frame");
            return;
        }
        double frameAt = 0;
        long rssKb = 0;
        // The application writes its console lines to the same output: find the report among them.
        const QByteArray output = child.readAllStandardOutput();
        const qsizetype at = output.lastIndexOf("first-frame ");
        if (at < 0 || std::sscanf(output.constData() + at, "first-frame %lf %ld", &frameAt, &rssKb) != 2) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        state.SetIterationTime(frameAt - started);
        frameMs.push_back((frameAt - started) * 1000.0);
        rssMb.push_back(static_cast<double>(rssKb) / 1024.0);
    }
    if (!rssMb.empty()) {
        std::sort(rssMb.begin(), rssMb.end());
        std::sort(frameMs.begin(), frameMs.end());
        state.counters["peak_rss_mb"] = rssMb[rssMb.size() / 2];
        state.counters["first_frame_median_ms"] = frameMs[frameMs.size() / 2];
    }
}
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], childFlag) == 0)
        return runChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
