// Peak memory over the screens: each iteration starts a fresh process of this program in its child
// role, which starts the application signed in (in-memory keychain, temporary data folder),
// fills the demo workspace, shows every screen once (the shell's tabs, the capacity settings with
// each of its tabs, every demo repository, the risk list, every demo milestone) and reports its
// peak resident memory. In turn with it, the bare Qt Quick window (bench/bare_window: the same Qt,
// style and renderer, linked with Qt alone) reports its peak at its first frame. "peak_rss_mb",
// "bare_mb" and "memory_ratio" are medians over the iterations. The window renders as the host
// chooses for this machine; the label names it.
#include "app.h"
#include "core/database/database.h"
#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "support/bare_window.h"
#include "support/child_process.h"
#include "support/signed_in_app.h"
#include "support/window_bench.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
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
using namespace kestrune::bench;

constexpr const char* childFlag = "--screens-child";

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
                 field("/proc/self/smaps_rollup", "Anonymous"), field("/proc/self/status", "RssFile"));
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
    QGuiApplication application(argc, argv);
    reportStage("application");
    QTemporaryDir dataFolder;
    paths::overrideDataDirectory(dataFolder.path());
    auto runtime = bench::startSignedInApp();
    if (!runtime->window())
        return 1;
    reportStage("engine and window");
    runtime->window()->resize(1280, 800);
    until([&] { return runtime->app->router() && runtime->app->router()->location() == "/"; }, 10000);
    settle(200);
    reportStage("first frame");
    DemoDataGenerator generator(*runtime->database);
    async::waitFor(generator.generateAll());
    reportStage("demo data");

    visitEveryScreen(*runtime);
    reportStage("end");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak-rss %ld %s\n", usage.ru_maxrss, rendererName(runtime->window()));
    std::fflush(stdout);
    runtime.reset();
    return 0;
}

void BM_PeakMemoryAfterEveryScreen(benchmark::State& state)
{
    std::vector<double> rssMb;
    std::vector<double> bareMb;
    for (auto _ : state) {
        // The bare window in turn with the application, for the ratio.
        const std::optional<ChildReport> bare = runBareWindow();
        const std::optional<QByteArray> output = runChildOutput({QString::fromLatin1(childFlag)}, 120000);
        if (!bare || !output) {
            state.SkipWithError(bare ? "the child did not finish" : "the bare window reported no frame");
            return;
        }
        const qsizetype at = output->lastIndexOf("peak-rss ");
        long rssKb = 0;
        char renderer[16] = {};
        if (at < 0 || std::sscanf(output->constData() + at, "peak-rss %ld %15s", &rssKb, renderer) != 2) {
            state.SkipWithError("the child reported nothing");
            return;
        }
        state.SetLabel(renderer);
        rssMb.push_back(static_cast<double>(rssKb) / 1024.0);
        bareMb.push_back(bare->peakRssMb);
    }
    if (!rssMb.empty()) {
        state.counters["peak_rss_mb"] = median(rssMb);
        state.counters["bare_mb"] = median(bareMb);
        state.counters["memory_ratio"] = median(rssMb) / median(bareMb);
    }
}
BENCHMARK(BM_PeakMemoryAfterEveryScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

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
