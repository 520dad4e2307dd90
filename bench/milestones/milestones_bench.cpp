// The milestone list over 6, 50 and 200 milestones of the demo workspace (the six demo milestones
// with their issue references, slippage risks and the team's capacity, copied as often as needed).
// Each run is a fresh process of this program in its child role: signed in on the cockpit, it goes
// to the planning tab and reports "first_frame_ms", from going there until the first frame that
// shows the first milestone tile; then it scrolls the list from top to bottom by a fixed step per
// frame: "p50_frame_ms", "p95_frame_ms", "max_frame_ms" and "within_refresh_1ms" (the share within
// 1 ms of the display's refresh interval, "refresh_ms") describe the intervals between the frames'
// swaps, "p50_start_ms", "max_start_ms" and "starts_within_refresh_1ms" those between their starts
// (which the window's pacing sets; a swap adds the frame's own work), "p50_work_ms" and
// "p95_work_ms" each frame's own work (the move, polish, sync, render, swap);
// "peak_rss_mb" is the process's peak resident memory at the end. Medians over the runs; the
// window renders as the host chooses, and the label names the renderer.
#include "app.h"
#include "core/database/database.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "platform/ui/frame_pacing.h"
#include "support/child_process.h"
#include "support/signed_in_app.h"
#include "support/window_bench.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// The ends of the measured spans as functions, where a profiler can start and stop counting:
// valgrind --tool=callgrind --zero-before=milestones_bench_list_requested
// --dump-before=milestones_bench_list_shown, run over the child, counts the list's first frame.
// Distinct bodies and no interprocedural optimisation keep one symbol each.
extern "C" {
volatile int milestones_bench_span = 0;
__attribute__((noipa)) void milestones_bench_list_requested()
{
    milestones_bench_span = 1;
}
__attribute__((noipa)) void milestones_bench_list_shown()
{
    milestones_bench_span = 2;
}
__attribute__((noipa)) void milestones_bench_scroll_started()
{
    milestones_bench_span = 3;
}
__attribute__((noipa)) void milestones_bench_scroll_ended()
{
    milestones_bench_span = 4;
}
}

namespace {

using namespace kestrune;
using namespace kestrune::bench;

constexpr const char* childFlag = "--milestones-child";
constexpr const char* prepareFlag = "--prepare";
constexpr double kStepPx = 24;  // per frame: about 1400 px/s at 60 frames a second
constexpr int kRuns = 3;
// What the child reports, in this order.
constexpr const char* kFigureNames[] = {
    "first_frame_ms",     "p50_frame_ms", "p95_frame_ms", "max_frame_ms",
    "within_refresh_1ms", "p50_start_ms", "max_start_ms", "starts_within_refresh_1ms",
    "refresh_ms",         "p50_work_ms",  "p95_work_ms",  "frames",
    "peak_rss_mb"};
constexpr int kFigures = static_cast<int>(std::size(kFigureNames));

// The demo workspace with its six milestones copied (with their references and risks) until there
// are `count`, in the documents folder `folder`.
void prepare(const QString& folder, int count)
{
    paths::overrideDocumentsDirectory(folder);
    AppDatabase database;
    DemoDataGenerator generator(database);
    async::waitFor(generator.generateAll());
    const int copies = std::max(0, count - 6);
    if (copies == 0)
        return;
    async::waitFor(database.runRaw(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO milestones (id, planning_repo_id, issue_number, title, description, estimated_start_date,"
            " commit_date, target_date, owner, state, parse_warnings, initial_must_count, initial_must_points,"
            " baseline_captured_at) "
            "SELECT id || '-copy-' || i, planning_repo_id, issue_number + 1000 * i, title || ' ' || i, description,"
            " estimated_start_date, commit_date, target_date, owner, state, parse_warnings, initial_must_count,"
            " initial_must_points, baseline_captured_at "
            "FROM (SELECT m.*, n.i AS i, row_number() OVER (ORDER BY n.i, m.id) AS r FROM milestones m, n) "
            "WHERE r <= %2")
            .arg(copies / 6 + 1)
            .arg(copies)));
    // A copy's id is its original's followed by "-copy-<i>".
    const QString copyOf =
        QStringLiteral("JOIN milestones c ON substr(c.id, 1, length(x.milestone_id) + 6) = x.milestone_id || '-copy-'");
    async::waitFor(database.runRaw(
        QStringLiteral("INSERT INTO issue_references (id, milestone_id, section, repo_owner, repo_name, issue_number,"
                       " state, title, story_points, is_blocked) "
                       "SELECT x.id || substr(c.id, length(x.milestone_id) + 1), c.id, x.section, x.repo_owner,"
                       " x.repo_name, x.issue_number, x.state, x.title, x.story_points, x.is_blocked "
                       "FROM issue_references x ")
        + copyOf));
    async::waitFor(database.runRaw(
        QStringLiteral("INSERT INTO slippage_risks (id, milestone_id, risk_type, severity, title, explanation,"
                       " evidence, detected_at) "
                       "SELECT x.id || substr(c.id, length(x.milestone_id) + 1), c.id, x.risk_type, x.severity,"
                       " x.title, x.explanation, x.evidence, x.detected_at FROM slippage_risks x ")
        + copyOf));
}

int runPrepare(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    prepare(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    return 0;
}

// The child: the application over the documents folder `argv[2]`; one line "milestones
// <renderer>" and the figures of kFigureNames in their order.
int runChild(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    paths::overrideDocumentsDirectory(QString::fromLocal8Bit(argv[2]));
    auto runtime = startSignedInApp();
    QQuickWindow* window = runtime->window();
    if (!window)
        return 1;
    window->resize(1280, 800);
    runtime->container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(demo_seeds::kWorkspaceId));
    if (!until([&] { return runtime->app->router() && runtime->app->router()->location() == "/"; }))
        return 1;
    routing::Router* router = runtime->app->router();
    settle(800);

    FrameRecorder frames(window);
    std::atomic<qint64> firstFrameAt = -1;
    const FirstFrameWatch listShown(window, "milestoneList.milestone.0", [&] {
        firstFrameAt = frames.now();
        milestones_bench_list_shown();
    });
    const qint64 started = frames.now();
    milestones_bench_list_requested();
    router->go(QStringLiteral("/planning"));
    if (!until([&] { return firstFrameAt >= 0; })) {
        std::fputs("milestones: the list showed no tile\n", stderr);
        return 1;
    }
    const double firstFrameMs = static_cast<double>(firstFrameAt - started) / 1e6;
    settle(800);  // the page transition ends

    QQuickItem* list = visibleItem(window, "milestoneList.content");
    if (!list)
        return 1;
    frames.take();
    milestones_bench_scroll_started();
    const bool reachedEnd = scrollToEnd(window, list, kStepPx);
    milestones_bench_scroll_ended();
    if (!reachedEnd) {
        std::fputs("milestones: the list did not scroll to its end\n", stderr);
        return 1;
    }
    settle(100);
    const FrameRecorder::Frames scrolled = frames.take();
    const std::vector<double> frameMs = intervalsMs(scrolled.swaps);
    const std::vector<double> startMs = intervalsMs(scrolled.starts);
    std::vector<double> workMs;
    for (const qint64 ns : scrolled.work)
        workMs.push_back(static_cast<double>(ns) / 1e6);
    const double refreshMs = ui::refreshIntervalMs(window);
    const double figures[kFigures] = {firstFrameMs,
                                      percentile(frameMs, 0.5),
                                      percentile(frameMs, 0.95),
                                      frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end()),
                                      shareWithinRefresh(frameMs, refreshMs),
                                      percentile(startMs, 0.5),
                                      startMs.empty() ? 0.0 : *std::max_element(startMs.begin(), startMs.end()),
                                      shareWithinRefresh(startMs, refreshMs),
                                      refreshMs,
                                      percentile(workMs, 0.5),
                                      percentile(workMs, 0.95),
                                      static_cast<double>(frameMs.size()),
                                      peakRssMb()};
    std::printf("milestones %s", rendererName(window));
    for (const double figure : figures)
        std::printf(" %.4f", figure);
    std::printf("\n");
    std::fflush(stdout);
    runtime.reset();
    return 0;
}

void BM_MilestoneList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir prepared;
    if (!runChildOutput({QString::fromLatin1(prepareFlag), prepared.path(), QString::number(count)}, 120000)) {
        state.SkipWithError("the milestones could not be written");
        return;
    }
    std::vector<double> values[kFigures];
    std::string renderer;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            QTemporaryDir documents;
            if (!copyFolder(prepared.path(), documents.path())) {
                state.SkipWithError("the documents folder could not be copied");
                return;
            }
            const std::optional<QByteArray> output =
                runChildOutput({QString::fromLatin1(childFlag), documents.path()}, 180000);
            const qsizetype at = output ? output->lastIndexOf("milestones ") : -1;
            const QList<QByteArray> fields =
                at < 0 ? QList<QByteArray>() : output->mid(at).trimmed().split('\n').front().split(' ');
            if (fields.size() != 2 + kFigures) {
                state.SkipWithError("the child reported nothing");
                return;
            }
            renderer = fields[1].toStdString();
            for (int i = 0; i < kFigures; ++i)
                values[i].push_back(fields[2 + i].toDouble());
        }
    }
    state.SetLabel(renderer);
    for (int i = 0; i < kFigures; ++i)
        state.counters[kFigureNames[i]] = median(values[i]);
}
BENCHMARK(BM_MilestoneList)
    ->ArgName("milestones")
    ->Arg(6)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], childFlag) == 0)
        return runChild(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], prepareFlag) == 0)
        return runPrepare(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
