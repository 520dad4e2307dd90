// The sync of a whole workspace as a user with a big organisation meets it: the application with
// its window, the cockpit showing the workspace, against a loopback GitHub stand-in (this process)
// with full first pages, at 50, 200 and 500 repositories answering at once (and 2,000 with
// --with-2000), and at 50 answering after 20 ms. Every figure comes from fresh child processes,
// each with an empty database; the counters are medians over the rounds (three unless --rounds N
// comes first on the command line).
//
// Per round, one child each:
// - "bare": a bare QNetworkAccessManager replays the sync's requests in the same order, reading
//   and dropping the answers (no steps, no decoding, no database): the time the answers alone take.
// - "headless": the same workspace without any window: the provider container, the database and
//   the workspace sync notifier only.
// - "window": the application's own window on the cockpit: the repositories are added as the
//   workspace set-up stores them while the cockpit shows the workspace, then it is synced twice.
// Counters: "cpu_ms_per_repo" (the window child's CPU, all its threads, over the first sync, per
// repository), "cpu_ms_per_repo_2nd" (over the second sync), "headless_cpu_ms_per_repo",
// "rows_read" and "rows_read_2nd" (rows the database gave over each sync, every statement counted
// through SQLite's trace hook), "frames" and "fps" (the window's frames during the first sync),
// "wall_ms" (the first sync), "bare_ms", "wall_ratio" (wall_ms over bare_ms),
// "headless_wall_ratio", and "add_ms", "add_headless_ms" and "add_ratio" (adding the repositories
// with the cockpit showing them, and without a window). The application's console
// lines (the HTTP log among them) are written as always, to /dev/null. The label names the
// renderer and the bytes GitHub sends per repository.
#include "app.h"
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_controller.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "host.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "platform/storage/memory_secure_store.h"
#include "support/child_process.h"
#include "support/github_stand_in.h"
#include "support/signed_in_app.h"
#include "support/window_bench.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoroNetworkReply>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kestrune;
using namespace kestrune::bench;

constexpr const char* kChildFlag = "--workspace-sync-child";
constexpr const char* kOwner = "acme";
constexpr int kChildTimeoutMs = 3'600'000;
int rounds = 3;

std::string repositoryName(int i)
{
    return "service-" + std::to_string(i);
}

qint64 githubIdOf(int i)
{
    return 100000 + i;
}

// The answers for a workspace of `repositories`: each repository's own record and commits (whose
// hashes are its own), and three lists the same for every repository (their rows are stored under
// each repository's own id).
class WorkspaceAnswers {
public:
    explicit WorkspaceAnswers(int repositories)
    {
        for (int i = 0; i < repositories; ++i) {
            const std::string full = std::string(kOwner) + "/" + repositoryName(i);
            own_[path(i, "")] = jsonBytes(githubRepository(kOwner, repositoryName(i), githubIdOf(i)));
            own_[path(i, "/commits")] = jsonBytes(commitsPage(full, 100, i + 1));
        }
        const std::string sample = std::string(kOwner) + "/" + repositoryName(0);
        lists_["/branches"] = jsonBytes(branchesPage(sample));
        lists_["/pulls"] = jsonBytes(pullRequestsPage(kOwner, repositoryName(0)));
        lists_["/contributors"] = jsonBytes(contributorsPage());
    }

    static QByteArray path(int repository, const char* list)
    {
        return QByteArray("/repos/") + kOwner + '/' + QByteArray::fromStdString(repositoryName(repository)) + list;
    }

    const QByteArray* find(const QByteArray& path) const
    {
        if (const auto it = own_.find(path); it != own_.end())
            return &it->second;
        const qsizetype slash = path.lastIndexOf('/');
        if (const auto it = lists_.find(path.mid(slash)); slash > 0 && it != lists_.end())
            return &it->second;
        return nullptr;
    }

    qsizetype bytesPerRepository() const
    {
        qsizetype bytes = 0;
        for (const char* list : {"", "/commits"})
            bytes += own_.at(path(0, list)).size();
        for (const auto& [name, body] : lists_)
            bytes += body.size();
        return bytes;
    }

private:
    std::map<QByteArray, QByteArray> own_;
    std::map<QByteArray, QByteArray> lists_;
};

// ---- the child's side

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the rows every statement of the database gives, through SQLite's own trace hook on the
// worker's connection, from install() until it goes.
class RowCounter {
public:
    RowCounter() = default;
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;
    ~RowCounter()
    {
        if (database_)
            async::waitFor(database_->executor().submit<void>(
                [](SqliteFile& file) { sqlite3_trace_v2(file.handle(), 0, nullptr, nullptr); }));
    }

    void install(AppDatabase& database)
    {
        database_ = &database;
        std::atomic<quint64>* rows = &rows_;
        async::waitFor(database.executor().submit<void>([rows](SqliteFile& file) {
            sqlite3_trace_v2(
                file.handle(), SQLITE_TRACE_ROW,
                [](unsigned, void* context, void*, void*) {
                    static_cast<std::atomic<quint64>*>(context)->fetch_add(1, std::memory_order_relaxed);
                    return 0;
                },
                rows);
        }));
    }
    quint64 rows() const { return rows_.load(); }

private:
    AppDatabase* database_ = nullptr;
    std::atomic<quint64> rows_ = 0;
};

struct Measure {
    double wallMs = 0;
    double cpuMs = 0;
    quint64 rows = 0;
    size_t frames = 0;
};

// Runs `work` (which returns once it is over) and measures it.
template <typename Work>
Measure measure(Work work, const RowCounter* counter, FrameRecorder* frames)
{
    Measure m;
    const quint64 rowsBefore = counter ? counter->rows() : 0;
    if (frames)
        frames->take();
    const double cpuBefore = cpuSeconds();
    const double started = monotonicSeconds();
    work();
    m.wallMs = (monotonicSeconds() - started) * 1000.0;
    m.cpuMs = (cpuSeconds() - cpuBefore) * 1000.0;
    m.rows = counter ? counter->rows() - rowsBefore : 0;
    m.frames = frames ? frames->take().swaps.size() : 0;
    return m;
}

// The repositories stored as the workspace set-up stores those the user chose.
QCoro::Task<> addAll(std::shared_ptr<WorkspaceController> controller, QString workspaceId, int repositories)
{
    QList<RepositoryChoice> chosen;
    for (int i = 0; i < repositories; ++i)
        chosen.append(*RepositoryChoice::fromJson(githubRepository(kOwner, repositoryName(i), githubIdOf(i))));
    co_await controller->addRepositories(std::move(workspaceId), std::move(chosen), nullptr);
}

// Waits on the event loop, without polling, until the list shows `count` rows.
bool waitForListCount(QQuickWindow* window, int count)
{
    QQuickItem* list = visibleItem(window, "cockpit.list");
    if (!list)
        return false;
    QEventLoop loop;
    QObject::connect(list, SIGNAL(countChanged()), &loop, SLOT(quit()));
    bool late = false;
    QTimer::singleShot(600000, &loop, [&] {
        late = true;
        loop.quit();
    });
    while (!late && list->property("count").toInt() != count)
        loop.exec();
    return !late;
}

QByteArray measureFields(const char* name, const Measure& m)
{
    return QByteArray(" ") + name + "_wall=" + QByteArray::number(m.wallMs) + ' ' + name
           + "_cpu=" + QByteArray::number(m.cpuMs) + ' ' + name + "_rows=" + QByteArray::number(m.rows) + ' ' + name
           + "_frames=" + QByteArray::number(qulonglong(m.frames));
}

void writeReport(const QString& file, const QByteArray& fields)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write("report" + fields + '\n');
}

std::shared_ptr<SecureStore> signedInStore()
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("bench-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    return store;
}

// The sync's requests, one after another, through a bare QNetworkAccessManager.
QCoro::Task<> replay(QString base, int repositories)
{
    QNetworkAccessManager network;
    const char* const lists[] = {"", "/commits", "/branches", "/pulls", "/contributors"};
    for (int i = 0; i < repositories; ++i) {
        for (const char* list : lists) {
            QNetworkRequest request(
                QUrl(base + QString::fromLatin1(WorkspaceAnswers::path(i, list)) + QStringLiteral("?per_page=100")));
            request.setRawHeader("Accept", "application/vnd.github.v3+json");
            QNetworkReply* reply = network.get(request);
            co_await reply;
            reply->readAll();
            reply->deleteLater();
        }
    }
}

int runBare(int argc, char** argv, int repositories, const QString& base, const QString& report)
{
    QCoreApplication application(argc, argv);
    const Measure m = measure([&] { async::waitFor(replay(base, repositories)); }, nullptr, nullptr);
    writeReport(report, measureFields("bare", m));
    return 0;
}

// Adds the repositories, then syncs twice; `window` and its `frames` when the cockpit shows.
QByteArray addAndSync(ProviderContainer& container, AppDatabase& database, int repositories, QQuickWindow* window,
                      FrameRecorder* frames, bool& ok)
{
    ok = false;
    const std::shared_ptr<WorkspaceRepository> workspaces = container.read(workspaceRepositoryProvider);
    const WorkspaceEntity workspace = async::waitFor(workspaces->createWorkspace(QStringLiteral("Bench organisation")));
    container.notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(workspace.id()));
    if (window) {
        if (!until([&] { return visibleItem(window, "cockpit.list") != nullptr; }, 60000)) {
            std::fprintf(stderr, "the cockpit showed no repository list\n");
            return {};
        }
        settle(500);
    }
    const Measure add = measure(
        [&] {
            async::waitFor(addAll(container.notifier(workspaceControllerProvider), workspace.id(), repositories));
            if (window && !waitForListCount(window, repositories))
                std::fprintf(stderr, "the cockpit's list did not come to %d rows\n", repositories);
        },
        nullptr, nullptr);
    settle(1000);

    RowCounter rows;
    rows.install(database);
    const std::shared_ptr<SyncNotifier> sync = container.notifier(syncProvider);
    const Measure first = measure([&] { async::waitFor(sync->syncWorkspace(workspace.id())); }, &rows, frames);
    settle(1000);
    const Measure second = measure([&] { async::waitFor(sync->syncWorkspace(workspace.id())); }, &rows, frames);
    ok = true;
    return measureFields("add", add) + measureFields("sync1", first) + measureFields("sync2", second);
}

int runHeadless(int argc, char** argv, int repositories, const QString& base, const QString& report)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir documents;
    paths::overrideDocumentsDirectory(documents.path());
    auto database = std::make_shared<AppDatabase>();
    ProviderContainer container({
        secureStoreProvider.overrideWithValue(signedInStore()),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{base, base + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    });
    async::waitFor(container.future(authStateProvider));
    bool ok = false;
    const QByteArray fields = addAndSync(container, *database, repositories, nullptr, nullptr, ok);
    if (!ok)
        return 1;
    writeReport(report, fields);
    return 0;
}

int runWindow(int argc, char** argv, int repositories, const QString& base, const QString& report)
{
    host::Preparation preparation(host::Preparation::Keychain::inMemory);
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    QTemporaryDir documents;
    paths::overrideDocumentsDirectory(documents.path());
    std::vector<ProviderOverride> overrides;
    overrides.push_back(gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{base, base + "/graphql"}));
    auto runtime = startSignedInApp(preparation, std::move(overrides));
    QQuickWindow* window = runtime->window();
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    window->resize(1280, 800);
    window->show();
    if (!until([&] { return runtime->app->router() && runtime->app->router()->location() == "/"; })) {
        std::fprintf(stderr, "not signed in\n");
        return 1;
    }
    // Lives as long as the window: it is told of every frame the window draws.
    FrameRecorder frames(window);
    bool ok = false;
    const QByteArray fields = addAndSync(*runtime->container, *runtime->database, repositories, window, &frames, ok);
    if (!ok)
        return 1;
    writeReport(report, fields + " renderer=" + rendererName(window));
    runtime.reset();
    return 0;
}

int runChild(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    const QByteArray mode = argv[2];
    const int repositories = std::atoi(argv[3]);
    const QString base = QString::fromLocal8Bit(argv[4]);
    const QString report = QString::fromLocal8Bit(argv[5]);
    if (mode == "bare")
        return runBare(argc, argv, repositories, base, report);
    if (mode == "headless")
        return runHeadless(argc, argv, repositories, base, report);
    if (mode == "window")
        return runWindow(argc, argv, repositories, base, report);
    return 2;
}

// ---- the parent's side

using Report = std::map<std::string, std::string>;

// Runs one child; its fields, or nothing when it failed.
std::optional<Report> runChildRole(const char* mode, int repositories, const QString& base)
{
    QTemporaryDir folder;
    const QString reportFile = folder.filePath(QStringLiteral("report"));
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    // As most users start it: without TZ, local time comes from the system's zone file.
    environment.remove(QStringLiteral("TZ"));
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QString::fromLocal8Bit(program_invocation_name),
        {QString::fromLatin1(kChildFlag), QString::fromLatin1(mode), QString::number(repositories), base, reportFile});
    const bool finished = child.waitForFinished(kChildTimeoutMs);
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s child ended with status %d, exit code %d\n", mode, int(child.exitStatus()),
                     child.exitCode());
        return std::nullopt;
    }
    QFile in(reportFile);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    Report report;
    for (const QByteArray& field : in.readAll().trimmed().split(' ')) {
        const qsizetype equals = field.indexOf('=');
        if (equals > 0)
            report[field.left(equals).toStdString()] = field.mid(equals + 1).toStdString();
    }
    return report;
}

double number(const Report& report, const std::string& key)
{
    const auto it = report.find(key);
    return it == report.end() ? 0 : std::atof(it->second.c_str());
}

void BM_WorkspaceSync(benchmark::State& state)
{
    const int repositories = static_cast<int>(state.range(0));
    const int delayMs = static_cast<int>(state.range(1));
    const WorkspaceAnswers answers(repositories);
    LoopbackServer server([&answers](const QByteArray& path) { return answers.find(path); },
                          std::chrono::milliseconds(delayMs));

    std::map<std::string, std::vector<double>> figures;
    std::string renderer;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const std::optional<Report> bare = runChildRole("bare", repositories, server.baseUrl());
            const std::optional<Report> headless = runChildRole("headless", repositories, server.baseUrl());
            const std::optional<Report> window = runChildRole("window", repositories, server.baseUrl());
            if (!bare || !headless || !window) {
                state.SkipWithError(!bare       ? "the bare client failed"
                                    : !headless ? "the headless sync failed"
                                                : "the window's sync failed");
                return;
            }
            const double n = repositories;
            const Report& w = *window;
            figures["cpu_ms_per_repo"].push_back(number(w, "sync1_cpu") / n);
            figures["cpu_ms_per_repo_2nd"].push_back(number(w, "sync2_cpu") / n);
            figures["headless_cpu_ms_per_repo"].push_back(number(*headless, "sync1_cpu") / n);
            figures["rows_read"].push_back(number(w, "sync1_rows"));
            figures["rows_read_2nd"].push_back(number(w, "sync2_rows"));
            figures["frames"].push_back(number(w, "sync1_frames"));
            figures["fps"].push_back(number(w, "sync1_frames") / (number(w, "sync1_wall") / 1000.0));
            figures["wall_ms"].push_back(number(w, "sync1_wall"));
            figures["bare_ms"].push_back(number(*bare, "bare_wall"));
            figures["wall_ratio"].push_back(number(w, "sync1_wall") / number(*bare, "bare_wall"));
            figures["headless_wall_ratio"].push_back(number(*headless, "sync1_wall") / number(*bare, "bare_wall"));
            figures["add_ms"].push_back(number(w, "add_wall"));
            figures["add_headless_ms"].push_back(number(*headless, "add_wall"));
            figures["add_ratio"].push_back(number(w, "add_wall") / number(*headless, "add_wall"));
            renderer = w.count("renderer") ? w.at("renderer") : "";
        }
    }
    for (const auto& [name, values] : figures)
        state.counters[name] = median(values);
    state.SetLabel(renderer + ", " + std::to_string(answers.bytesPerRepository() / 1024) + " KB per repository");
}
// Arguments: repositories, and the delay of every answer in milliseconds. 2,000 repositories take
// minutes a round, so they run only when asked for.
void registerSizes(bool large)
{
    benchmark::internal::Benchmark* sizes = benchmark::RegisterBenchmark("BM_WorkspaceSync", BM_WorkspaceSync)
                                                ->Args({50, 0})
                                                ->Args({200, 0})
                                                ->Args({500, 0});
    if (large)
        sizes->Args({2000, 0});
    sizes->Args({50, 20})->ArgNames({"repos", "delay_ms"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    // Options of this program, before Google Benchmark's own: "--rounds N", "--with-2000".
    bool large = false;
    for (bool more = true; more;) {
        more = false;
        if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[2]));
            argv[2] = argv[0];
            argc -= 2;
            argv += 2;
            more = true;
        } else if (argc > 1 && std::strcmp(argv[1], "--with-2000") == 0) {
            large = true;
            argv[1] = argv[0];
            argc -= 1;
            argv += 1;
            more = true;
        }
    }
    registerSizes(large);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
