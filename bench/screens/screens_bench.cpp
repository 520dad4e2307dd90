// Peak memory over the screens: each iteration starts a fresh process of this program in its child
// role, which starts the application signed in (in-memory keychain, temporary documents folder),
// fills the demo workspace, shows every screen once (the shell's tabs, the capacity settings with
// each of its tabs, every demo repository, the risk list, every demo milestone) and reports its
// peak resident memory. "peak_rss_mb" is the median over the iterations. The first run renders as
// Qt chooses (OpenGL; under Xvfb Mesa's llvmpipe), the second with Qt Quick's software renderer,
// which the host picks on a machine without a GPU render node.
#include "app.h"
#include "core/database/database.h"
#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "support/signed_in_app.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace kestrune;

constexpr const char* childFlag = "--screens-child";
constexpr const char* softwareFlag = "--software";

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Resident memory now, its peak so far and the shares of /proc/self/smaps_rollup, in MB, when
// KESTRUNE_BENCH_STAGES is set: where the peak comes from, stage by stage (stderr).
void reportStage(const char* stage)
{
    static const bool enabled = qEnvironmentVariableIsSet("KESTRUNE_BENCH_STAGES");
    if (!enabled)
        return;
    auto field = [](const char* file, const char* name) {
        long kb = 0;
        if (std::FILE* f = std::fopen(file, "r")) {
            char line[256];
            const std::size_t length = std::strlen(name);
            while (std::fgets(line, sizeof line, f))
                if (std::strncmp(line, name, length) == 0 && line[length] == ':')
                    kb = std::strtol(line + length + 1, nullptr, 10);
            std::fclose(f);
        }
        return static_cast<double>(kb) / 1024.0;
    };
    // With KESTRUNE_BENCH_SMAPS=<prefix> too, every mapping's share at each stage, for a breakdown
    // by library: <prefix>.<n> (procfs files are read as a stream, not copied).
    static int stageNumber = 0;
    if (const QByteArray prefix = qgetenv("KESTRUNE_BENCH_SMAPS"); !prefix.isEmpty()) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        QFile out(QString::fromLocal8Bit(prefix) + QLatin1Char('.') + QString::number(stageNumber));
        if (smaps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(smaps.readAll());
    }
    ++stageNumber;
    std::fprintf(stderr, "stage %-28s rss %7.1f  hwm %7.1f  anon %7.1f  file %7.1f\n", stage,
                 field("/proc/self/status", "VmRSS"), field("/proc/self/status", "VmHWM"),
                 field("/proc/self/smaps_rollup", "Anonymous"),
                 field("/proc/self/status", "RssFile"));
}

// Shows the page of `location` on top of the stack for a while, then removes it again.
void visitPushed(routing::Router& router, const QString& location)
{
    router.push(location);
    settle(400);
    router.pop();
    settle(200);
}

// The screens in the order they are shown; a new screen adds its visit here.
void visitEveryScreen(AppRuntime& runtime)
{
    routing::Router* router = runtime.app->router();
    for (const char* location : {"/", "/planning", "/settings"}) {
        router->go(QString::fromLatin1(location));
        settle(400);
        reportStage(location);
    }
    router->push(QStringLiteral("/planning/capacity/") + demo_seeds::kWorkspaceId);
    settle(400);
    if (auto* capacity = qobject_cast<CapacitySettingsViewModel*>(router->top()->viewModel())) {
        for (int tab : {1, 2, 0}) {
            capacity->setTabIndex(tab);
            settle(400);
            reportStage(QByteArray("capacity tab ").append(QByteArray::number(tab)).constData());
        }
    }
    router->pop();
    settle(200);
    reportStage("capacity settings");
    const auto rows = async::waitFor(runtime.database->selectRaw(QStringLiteral("SELECT id FROM repositories")));
    for (const auto& row : rows)
        visitPushed(*router, QStringLiteral("/repository/") + std::get<QString>(row.values().front()));
    reportStage("repositories");
    visitPushed(*router, QStringLiteral("/risks"));
    reportStage("risks");
    const auto milestones = async::waitFor(runtime.database->selectRaw(QStringLiteral("SELECT id FROM milestones")));
    for (const auto& row : milestones)
        visitPushed(*router, QStringLiteral("/planning/milestone/") + std::get<QString>(row.values().front()));
    reportStage("milestones");
}

int runChild(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[2], softwareFlag) == 0)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    reportStage("application");
    QTemporaryDir documents;
    paths::overrideDocumentsDirectory(documents.path());
    auto runtime = bench::startSignedInApp();
    if (!runtime->window())
        return 1;
    reportStage("engine and window");
    runtime->window()->resize(1280, 800);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !(runtime->app->router() && runtime->app->router()->location() == "/"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle(200);
    reportStage("first frame");
    DemoDataGenerator generator(*runtime->database);
    async::waitFor(generator.generateAll());
    reportStage("demo data");

    visitEveryScreen(*runtime);
    reportStage("end");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak-rss %ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    runtime.reset();
    return 0;
}

void BM_PeakMemoryAfterEveryScreen(benchmark::State& state)
{
    const QString self = QString::fromLocal8Bit(program_invocation_name);
    std::vector<double> rssMb;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QString::fromLatin1(childFlag)};
        if (state.range(0) == 1)
            arguments << QString::fromLatin1(softwareFlag);
        child.start(self, arguments);
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not finish");
            return;
        }
        const QByteArray output = child.readAllStandardOutput();
        const qsizetype at = output.lastIndexOf("peak-rss ");
        long rssKb = 0;
        if (at < 0 || std::sscanf(output.constData() + at, "peak-rss %ld", &rssKb) != 1) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        rssMb.push_back(static_cast<double>(rssKb) / 1024.0);
    }
    if (!rssMb.empty()) {
        std::sort(rssMb.begin(), rssMb.end());
        state.counters["peak_rss_mb"] = rssMb[rssMb.size() / 2];
    }
}
// Argument: 0 renders as Qt chooses, 1 with the software renderer.
BENCHMARK(BM_PeakMemoryAfterEveryScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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
