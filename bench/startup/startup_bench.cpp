// Start-up against a bare Qt Quick window: each round starts fresh processes in turn: the bare
// window (bench/bare_window: an empty Material ApplicationWindow on the same renderer, a program
// linked with Qt alone), then this program in a child role: the application signed out (the
// host's own start-up, as the executable runs it; its first frame) and the application signed in
// over the demo workspace (until the first frame that shows the cockpit's repository tiles). Each
// reports the monotonic time of its frame and its peak resident memory. Counters, medians over the
// rounds: "bare_ms", "app_ms", "bare_mb", "app_mb" and the ratios "frame_ratio" and
// "memory_ratio"; the label names the renderer.
#include "app.h"
#include "core/database/database.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "host.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "support/bare_window.h"
#include "support/child_process.h"
#include "support/signed_in_app.h"
#include "support/window_bench.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace kestrune;
using namespace kestrune::bench;

constexpr const char* signedOutFlag = "--signed-out";
constexpr const char* signedInFlag = "--signed-in";
constexpr const char* prepareFlag = "--prepare-demo";
constexpr int kRounds = 9;

// The host's own start-up, signed out (a fresh home has no keychain entry): the one-instance claim,
// the window icon, the start screen while the stored sign-in is read; reports at the first frame.
// The host is given no argument of this role.
int runSignedOut(char** argv)
{
    return host::run(1, argv, [](QQuickWindow* window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [window] {
                reportFromChild(window);
                QCoreApplication::exit(0);
            },
            Qt::SingleShotConnection);
    });
}

// Signed in over the demo workspace stored in the documents folder `argv[2]`; reports at the
// first frame that shows the cockpit's tiles.
int runSignedIn(int argc, char** argv)
{
    host::Preparation preparation(host::Preparation::Keychain::inMemory);
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    paths::overrideDocumentsDirectory(QString::fromLocal8Bit(argv[2]));
    auto runtime = startSignedInApp(preparation);
    QQuickWindow* window = runtime->window();
    if (!window)
        return 1;
    runtime->container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(demo_seeds::kWorkspaceId));
    const FirstFrameWatch tilesShown(window, "cockpit.tile.0", [&] {
        reportFromChild(window);
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(30000, &application, [] { QCoreApplication::exit(1); });
    return QGuiApplication::exec();
}

// Writes the demo workspace into the documents folder `argv[2]`.
int prepareDemo(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    paths::overrideDocumentsDirectory(QString::fromLocal8Bit(argv[2]));
    AppDatabase database;
    DemoDataGenerator generator(database);
    async::waitFor(generator.generateAll());
    return 0;
}

void BM_Startup(benchmark::State& state)
{
    const bool signedIn = state.range(0) == 1;
    QTemporaryDir demo;
    if (signedIn && !runChildOutput({QString::fromLatin1(prepareFlag), demo.path()}, 120000)) {
        state.SkipWithError("the demo workspace could not be written");
        return;
    }
    std::vector<double> bareMs, appMs, bareMb, appMb;
    std::string renderer;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const std::optional<ChildReport> bare = runBareWindow();
            std::optional<ChildReport> app;
            if (signedIn) {
                QTemporaryDir documents;
                if (copyFolder(demo.path(), documents.path()))
                    app = runChildProcess({QString::fromLatin1(signedInFlag), documents.path()});
            } else {
                app = runChildProcess({QString::fromLatin1(signedOutFlag)});
            }
            if (!bare || !app) {
                state.SkipWithError(bare ? "the application reported no frame" : "the bare window reported no frame");
                return;
            }
            bareMs.push_back(bare->seconds * 1000.0);
            appMs.push_back(app->seconds * 1000.0);
            bareMb.push_back(bare->peakRssMb);
            appMb.push_back(app->peakRssMb);
            renderer = app->renderer == bare->renderer ? app->renderer : app->renderer + "/" + bare->renderer;
        }
    }
    state.SetLabel(renderer);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["app_ms"] = median(appMs);
    state.counters["frame_ratio"] = median(appMs) / median(bareMs);
    state.counters["bare_mb"] = median(bareMb);
    state.counters["app_mb"] = median(appMb);
    state.counters["memory_ratio"] = median(appMb) / median(bareMb);
}
// Argument: 0 signed out, 1 signed in over the demo workspace.
BENCHMARK(BM_Startup)->ArgName("signed_in")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], signedOutFlag) == 0)
        return runSignedOut(argv);
    if (argc > 2 && std::strcmp(argv[1], signedInFlag) == 0)
        return runSignedIn(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], prepareFlag) == 0)
        return prepareDemo(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
