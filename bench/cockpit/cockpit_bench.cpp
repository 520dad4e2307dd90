// The cockpit over a workspace of 500 repositories, each with stored scores, in the application's
// own window (signed in, in-memory keychain, temporary documents folder). "first_frame_ms": from
// going to the cockpit until the first frame that shows its repository list with tiles. Then the
// list is scrolled from top to bottom by a fixed step per frame; "frames", "p50_frame_ms",
// "p95_frame_ms", "max_frame_ms", "within_16_7ms" (share of frames) and "within_refresh_1ms" (share
// within 1 ms of the display's refresh interval, "refresh_ms") describe the intervals between the
// swaps of the window's frames while scrolling, "p50_start_ms", "max_start_ms" and
// "starts_within_refresh_1ms" those between the frames' starts (which the window's pacing sets; a
// swap adds the frame's own work), "p50_work_ms" and "p95_work_ms" each frame's own work (the
// move, polish, sync, render, swap). The window renders as the host chooses; the label names it.
#include "app.h"
#include "core/database/database.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "platform/ui/frame_pacing.h"
#include "support/signed_in_app.h"
#include "support/window_bench.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace kestrune;
using namespace kestrune::bench;

constexpr int kRepositories = 500;
constexpr double kStepPx = 24;  // per frame: about 1400 px/s at 60 frames a second

// A workspace of kRepositories repositories with four stored scores each, written in two
// statements (raw writes tell no watch: the cockpit is sent there afterwards).
void fillWorkspace(AppDatabase& database)
{
    async::waitFor(database.runRaw(
        QStringLiteral("INSERT INTO workspaces (id, name, created_at, last_synced_at) VALUES ('w1', 'Bench', 1, 1)")));
    async::waitFor(database.runRaw(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO repositories (id, workspace_id, github_id, name, full_name, url, default_branch,"
                       " sync_status) SELECT printf('r%04d', i), 'w1', i, printf('service-%d', i),"
                       " printf('bench/service-%d', i), printf('https://github.com/bench/service-%d', i), 'main',"
                       " CASE i % 7 WHEN 0 THEN 'error' WHEN 1 THEN 'pending' ELSE 'synced' END FROM n")
            .arg(kRepositories)));
    async::waitFor(database.runRaw(QStringLiteral(
        "INSERT INTO repository_scores (repository_id, dimension, score, evidence, calculated_at) "
        "SELECT r.id, d.name, ((r.github_id * 37 + length(d.name) * 11) % 100) / 100.0, NULL, 1 FROM repositories r, "
        "(SELECT 'activity' AS name UNION ALL SELECT 'risk' UNION ALL SELECT 'structure' UNION ALL "
        "SELECT 'ownership') d WHERE r.sync_status != 'pending'")));
}

void BM_CockpitWith500Repositories(benchmark::State& state)
{
    QTemporaryDir documents;
    paths::overrideDocumentsDirectory(documents.path());
    auto runtime = bench::startSignedInApp();
    QQuickWindow* window = runtime->window();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    window->resize(1280, 800);
    window->show();
    if (!until([&] { return runtime->app->router() && runtime->app->router()->location() == "/"; })) {
        state.SkipWithError("not signed in");
        return;
    }
    fillWorkspace(*runtime->database);
    runtime->container->invalidate(workspacesProvider);
    runtime->container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(QStringLiteral("w1")));
    routing::Router* router = runtime->app->router();
    router->go(QStringLiteral("/settings"));
    settle(600);

    FrameRecorder frames(window);

    double firstFrameMs = 0;
    std::vector<double> frameMs;
    std::vector<double> startMs;
    std::vector<double> workMs;
    for (auto _ : state) {
        // Time until the list's first frame: the frame that starts (after polish) with the full
        // list and a tile in the tree is the first that shows them.
        std::atomic<qint64> firstFrameAt = -1;
        std::optional<FirstFrameWatch> listShown;
        listShown.emplace(
            window,
            [window] {
                QQuickItem* shownList = visibleItem(window, "cockpit.list");
                return shownList && shownList->property("count").toInt() == kRepositories
                       && visibleItem(window, "cockpit.tile.0");
            },
            [&] { firstFrameAt = frames.now(); });
        frames.take();
        const qint64 started = frames.now();
        router->go(QStringLiteral("/"));
        const bool shown = until([&] { return firstFrameAt >= 0; });
        listShown.reset();
        QQuickItem* list = visibleItem(window, "cockpit.list");
        if (!shown || !list) {
            std::fprintf(stderr, "list %p count %d tile %p at %s\n", static_cast<void*>(list),
                         list ? list->property("count").toInt() : -1,
                         static_cast<void*>(visibleItem(window, "cockpit.tile.0")), qPrintable(router->location()));
            state.SkipWithError("the list did not appear");
            return;
        }
        firstFrameMs = static_cast<double>(firstFrameAt - started) / 1e6;
        settle(800);  // the page transition and the first health lookups end

        // Scroll from top to bottom, one step per frame.
        frames.take();
        if (!scrollToEnd(window, list, kStepPx)) {
            state.SkipWithError("the list did not scroll to its end");
            return;
        }
        settle(100);
        const FrameRecorder::Frames scrolled = frames.take();
        for (const double ms : intervalsMs(scrolled.swaps))
            frameMs.push_back(ms);
        for (const double ms : intervalsMs(scrolled.starts))
            startMs.push_back(ms);
        for (const qint64 ns : scrolled.work)
            workMs.push_back(static_cast<double>(ns) / 1e6);
    }
    state.SetLabel(rendererName(window));
    const auto within = std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms <= 16.7; });
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["p50_frame_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_frame_ms"] = percentile(frameMs, 0.95);
    state.counters["p50_work_ms"] = percentile(workMs, 0.5);
    state.counters["p95_work_ms"] = percentile(workMs, 0.95);
    state.counters["max_frame_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
    const auto within20 = std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms <= 20.0; });
    state.counters["p90_frame_ms"] = percentile(frameMs, 0.90);
    state.counters["within_20ms"] =
        frameMs.empty() ? 0 : static_cast<double>(within20) / static_cast<double>(frameMs.size());
    state.counters["within_16_7ms"] =
        frameMs.empty() ? 0 : static_cast<double>(within) / static_cast<double>(frameMs.size());
    const double refreshMs = ui::refreshIntervalMs(window);
    state.counters["refresh_ms"] = refreshMs;
    state.counters["within_refresh_1ms"] = shareWithinRefresh(frameMs, refreshMs);
    state.counters["p50_start_ms"] = percentile(startMs, 0.5);
    state.counters["max_start_ms"] = startMs.empty() ? 0 : *std::max_element(startMs.begin(), startMs.end());
    state.counters["starts_within_refresh_1ms"] = shareWithinRefresh(startMs, refreshMs);
    router->go(QStringLiteral("/settings"));
    settle(300);
    runtime.reset();
}
BENCHMARK(BM_CockpitWith500Repositories)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
