// 50 repositories synced one after another against a loopback GitHub that answers every request
// after a fixed delay. The network floor is requests x delay; "ratio" is the measured time over
// that floor and "over_floor_ms_per_request" the same in milliseconds per request.
//
// Four runs: the sync with the database file in memory-backed storage (/dev/shm), the sync with it
// on disk (journaled ahead, so a commit waits for no disk sync; what it takes over the run in
// memory is the disk's cost), the five requests alone through GitHubClient (the HTTP layer, its
// steps, its log and the decoding), and the same requests through a bare QNetworkAccessManager
// (Qt's network stack alone). Each run's share is its figure less the one after it.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "features/sync/data/sync_service.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/storage/memory_secure_store.h"
#include "support/github_stand_in.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune;
using Json = nlohmann::ordered_json;

namespace {

// Together with the next constant this gives 250 requests per iteration, the basis of the floor.
constexpr int kRepositories = 50;
// The repository record, commits, branches, pull requests and contributors. It has to match the
// calls in fetchAll and the entries in fetchAllBare, or the floor is computed for a different
// number of requests.
constexpr int kRequestsPerRepository = 5;

using Bodies = std::map<QByteArray, QByteArray>;

// The key is the path without a query, as the server looks it up. Every body must be set before
// the server starts, because its threads read the map without a lock.
void setBody(Bodies& bodies, const QByteArray& path, const Json& body)
{
    bodies[path] = QByteArray::fromStdString(body.dump());
}

// A shorter user record than the shared githubUser, with the id again deciding the login.
Json user(int id)
{
    const std::string login = "dev" + std::to_string(id);
    return Json{{"login", login},
                {"id", id},
                {"node_id", "MDQ6VXNlcjE="},
                {"avatar_url", "https://avatars.githubusercontent.com/u/" + std::to_string(id)},
                {"html_url", "https://github.com/" + login},
                {"type", "User"},
                {"site_admin", false}};
}

// A UTC time without fractions of a second, ending in "Z".
std::string iso(int daysAgo)
{
    const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(-qint64(daysAgo) * 86'400);
    return t.toString(Qt::ISODate).toStdString();
}

// Full first pages shaped like GitHub's: 100 commits, 30 branches, 30 open pull requests and
// 30 contributors per repository.
void registerRepository(Bodies& server, const std::string& name)
{
    // The owner "acme" is repeated in the fetch functions and in the rows of the benchmark; a
    // different one there would get 404 answers.
    const std::string full = "acme/" + name;
    const QByteArray base = QByteArray::fromStdString("/repos/" + full);
    setBody(server, base,
            Json{{"id", 1000 + name.size()},
                 {"node_id", "R_kgDOA"},
                 {"name", name},
                 {"full_name", full},
                 {"owner", user(1)},
                 {"private", false},
                 {"html_url", "https://github.com/" + full},
                 {"description", "A repository of the benchmark"},
                 {"fork", false},
                 {"default_branch", "main"},
                 {"topics", {"api", "tools"}},
                 {"stargazers_count", 42},
                 {"pushed_at", iso(1)},
                 {"license", {{"key", "mit"}, {"name", "MIT License"}}}});
    Json commits = Json::array();
    for (int i = 0; i < 100; ++i) {
        // Holds 8 digits, 32 digits and the terminator.
        char sha[41];
        std::snprintf(sha, sizeof sha, "%08x%032d", unsigned(name.size() * 7919u), i);
        commits.push_back(Json{
            {"sha", sha},
            {"node_id", "C_kwDOA"},
            {"commit",
             {{"author", {{"name", "Dev " + std::to_string(i % 7)}, {"email", "dev@example.com"}, {"date", iso(i)}}},
              {"committer", {{"name", "GitHub"}, {"email", "noreply@github.com"}, {"date", iso(i)}}},
              {"message", "Change number " + std::to_string(i) + "\n\nWith a longer explanation of the change."},
              {"tree", {{"sha", sha}, {"url", "https://api.github.com/repos/" + full + "/git/trees/" + sha}}},
              {"comment_count", 0}}},
            {"url", "https://api.github.com/repos/" + full + "/commits/" + sha},
            {"html_url", "https://github.com/" + full + "/commit/" + sha},
            {"author", user(i % 7)},
            {"committer", user(99)},
            {"parents", Json::array({Json{{"sha", sha}}})}});
    }
    // The server ignores the query, so whatever page or page size is asked for, the answer is this
    // same list.
    setBody(server, base + "/commits", commits);
    Json branches = Json::array();
    // Branch i points at commit i, so the number of branches must not exceed the 100 commits
    // above: reading past the end of a non-const JSON array adds nulls instead of failing.
    for (int i = 0; i < 30; ++i)
        branches.push_back(Json{{"name", "branch-" + std::to_string(i)},
                                {"commit", {{"sha", commits[i]["sha"]}, {"url", "https://api.github.com/x"}}},
                                {"protected", i == 0}});
    setBody(server, base + "/branches", branches);
    Json pulls = Json::array();
    // Pull request i comes from "branch-i" with that branch's hash and goes against the newest
    // commit. Its number is i + 1, as numbers start at 1.
    for (int i = 0; i < 30; ++i)
        pulls.push_back(Json{{"url", "https://api.github.com/repos/" + full + "/pulls/" + std::to_string(i + 1)},
                             {"id", 5000 + i},
                             {"number", i + 1},
                             {"state", "open"},
                             {"title", "Pull request " + std::to_string(i)},
                             {"user", user(i % 5)},
                             {"body", "Describes the change at some length."},
                             {"labels", Json::array({Json{{"name", "enhancement"}, {"color", "a2eeef"}}})},
                             {"created_at", iso(i)},
                             {"updated_at", iso(i / 2)},
                             {"draft", false},
                             {"head", {{"ref", "branch-" + std::to_string(i)}, {"sha", commits[i]["sha"]}}},
                             {"base", {{"ref", "main"}, {"sha", commits[0]["sha"]}}}});
    setBody(server, base + "/pulls", pulls);
    Json contributors = Json::array();
    for (int i = 0; i < 30; ++i) {
        Json c = user(i);
        // Runs from 300 down to 10 for the 30 contributors and would reach 0 with one more.
        c["contributions"] = 300 - i * 10;
        contributors.push_back(c);
    }
    setBody(server, base + "/contributors", contributors);
}

// Each request is awaited before the next is sent. That order is what makes requests times delay
// the floor; sent in parallel, they could finish below it. The arguments are taken by value so
// that they live in the coroutine's frame while it is suspended. The results are dropped.
QCoro::Task<> fetchAll(std::shared_ptr<GitHubClient> github, QList<RepositoryEntity> repositories)
{
    for (const RepositoryEntity& repository : repositories) {
        const QString owner = QStringLiteral("acme");
        const QString name = repository.name();
        co_await github->getRepository(owner, name);
        co_await github->getCommits(owner, name);
        co_await github->getBranches(owner, name);
        co_await github->getPullRequests(owner, name);
        co_await github->getContributors(owner, name);
    }
}

// Syncs one repository after another, with a progress callback that does nothing. The arguments
// are held by value for the same reason as in fetchAll.
QCoro::Task<> syncAll(std::shared_ptr<SyncService> service, QList<RepositoryEntity> repositories)
{
    for (const RepositoryEntity& repository : repositories)
        co_await service->syncRepository(repository, [](const SyncProgress&) {});
}

// The same requests through a bare QNetworkAccessManager: no steps, no decoding, the bytes read and
// dropped. What this costs over the floor is Qt's network stack itself (its own thread, and the
// hops to it and back), which every client built on it pays.
QCoro::Task<> fetchAllBare(QString baseUrl, QList<RepositoryEntity> repositories)
{
    // Made anew for each call, so every iteration opens its own connection and later requests can
    // reuse it.
    QNetworkAccessManager network;
    // The first entry adds nothing to the path and so asks for the repository record. The order is
    // that of fetchAll.
    const QStringList lists{QString(), QStringLiteral("/commits"), QStringLiteral("/branches"),
                            QStringLiteral("/pulls"), QStringLiteral("/contributors")};
    for (const RepositoryEntity& repository : repositories) {
        for (const QString& list : lists) {
            QNetworkRequest request(QUrl(baseUrl + "/repos/acme/" + repository.name() + list));
            request.setRawHeader("Accept", "application/vnd.github.v3+json");
            QNetworkReply* reply = network.get(request);
            // Suspends until the reply has finished, which keeps the requests sequential here too.
            co_await reply;
            reply->readAll();
            // The coroutine may be resumed from within the reply's own signal, so the reply is
            // deleted later from the event loop and not under its own feet.
            reply->deleteLater();
        }
    }
}

// The values are passed as the first benchmark argument and index the labels at the end of the
// benchmark, so a new mode needs a label at the same position.
enum Mode { SyncInMemory, SyncOnDisk, RequestsOnly, BareQtRequests };

// Runs one mode with one delay. Everything before the loop is set-up and is not timed. The
// database is made once and outlives the iterations, so later iterations meet whatever earlier
// ones stored.
void BM_SyncFiftyRepositories(benchmark::State& state)
{
    const auto mode = static_cast<Mode>(state.range(0));
    const int delayMs = static_cast<int>(state.range(1));
    const bool onDisk = mode == SyncOnDisk;
    const QString shm = QStringLiteral("/dev/shm");
    // Every mode but the one on disk puts its folder there, also those that only send requests.
    // The skip has to return before the measuring loop is entered.
    if (!onDisk && !QDir(shm).exists()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    // A uniquely named folder that is removed with its contents on destruction. Being declared
    // before the database and the container, it is destroyed after these local handles to them.
    QTemporaryDir dataFolder(onDisk ? QDir::temp().filePath("sync-bench-XXXXXX") : shm + "/sync-bench-XXXXXX");
    // Has to come before the database is made, so that its file lands in this folder.
    paths::overrideDataDirectory(dataFolder.path());
    // The lines of the HTTP log are built as always and then dropped, not printed.
    log::setSink([](const log::Record&) {});

    // Filled completely before the server starts and declared ahead of it, so it is destroyed only
    // after the server has joined its threads.
    Bodies bodies;
    for (int i = 0; i < kRepositories; ++i)
        registerRepository(bodies, "repo-" + std::to_string(i));
    bench::LoopbackServer server(
        [&bodies](const QByteArray& path) {
            // Only looks up and never inserts, as operator[] would, so several connections can do
            // it at once. The address of a map's value stays valid while the entry exists.
            const auto it = bodies.find(path);
            return it != bodies.end() ? &it->second : nullptr;
        },
        std::chrono::milliseconds(delayMs));
    // The same object is used directly for the rows below and handed to the container, so the sync
    // works on those rows.
    auto database = std::make_shared<AppDatabase>();
    // Replaces what would reach outside the benchmark: the keychain by one in memory and GitHub's
    // addresses by the loopback server's.
    ProviderContainer container({
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{server.baseUrl(), server.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    });
    // The token is made up; the server does not look at headers. Signing in comes before the
    // service and the client are read from the container.
    async::waitFor(container.notifier(authStateProvider)->signInWithToken("ghp_BenchToken"));

    QList<RepositoryEntity> repositories;
    // Stores a row and keeps an entity with the same id and names for each repository. The names
    // must be those registered with the server above.
    for (int i = 0; i < kRepositories; ++i) {
        const std::string name = "repo-" + std::to_string(i);
        const QString id = QStringLiteral("bench-%1").arg(i);
        RepositoriesCompanion row{.id = id,
                                  .workspaceId = QString("w1"),
                                  .githubId = qint64(i),
                                  .name = QString::fromStdString(name),
                                  .fullName = QString::fromStdString("acme/" + name),
                                  .url = QString::fromStdString("https://github.com/acme/" + name)};
        async::waitFor(database->insertRepository(std::move(row)));
        repositories << RepositoryEntity({.id = id,
                                          .workspaceId = "w1",
                                          .githubId = i,
                                          .name = QString::fromStdString(name),
                                          .fullName = QString::fromStdString("acme/" + name),
                                          .url = QString::fromStdString("https://github.com/acme/" + name),
                                          .defaultBranch = "main",
                                          .syncStatus = SyncStatus::pending});
    }
    // Both are created before the loop, so their construction is not timed.
    std::shared_ptr<SyncService> service = container.read(syncServiceProvider);
    auto github = container.read(githubClientProvider);

    // Timed by hand beside the library's own clock, because the counters below need the mean in
    // milliseconds.
    QElapsedTimer elapsed;
    qint64 totalNs = 0;
    for (auto _ : state) {
        elapsed.start();
        switch (mode) {
        case SyncInMemory:
        case SyncOnDisk: async::waitFor(syncAll(service, repositories)); break;
        case RequestsOnly: async::waitFor(fetchAll(github, repositories)); break;
        case BareQtRequests: async::waitFor(fetchAllBare(server.baseUrl(), repositories)); break;
        }
        totalNs += elapsed.nsecsElapsed();
    }

    const double requests = double(kRepositories) * kRequestsPerRepository;
    // At 5 ms the floor is 250 x 5 = 1250 ms. A mean of 1500 ms then gives a ratio of 1.2 and
    // (1500 - 1250) / 250 = 1 ms over the floor per request. The delay must be above 0, since the
    // ratio divides by the floor.
    const double floorMs = requests * delayMs;
    const double meanMs = double(totalNs) / 1e6 / double(state.iterations());
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = meanMs / floorMs;
    state.counters["over_floor_ms_per_request"] = (meanMs - floorMs) / requests;
    // Averages all answers since the server started, 404s and any given during set-up included. A
    // figure near 250 confirms the number of requests the floor is built on.
    state.counters["requests"] = double(server.answered()) / double(state.iterations());
    const char* const labels[] = {"sync, database in /dev/shm", "sync, database on disk",
                                  "the five requests through GitHubClient, nothing parsed into rows or stored",
                                  "the same requests through a bare QNetworkAccessManager"};
    state.SetLabel(labels[mode]);

    // Both settings reach beyond this function, so they are undone for the next run. The early
    // return above happens before either is made.
    log::setSink({});
    paths::clearDataDirectoryOverride();
}
// Arguments: the run (see above) and the delay of every answer in milliseconds. At 5 ms the fixed
// cost of each request weighs most; 20 ms is still well below a round trip to GitHub's servers.
BENCHMARK(BM_SyncFiftyRepositories)
    ->Args({SyncInMemory, 5})
    ->Args({SyncOnDisk, 5})
    ->Args({RequestsOnly, 5})
    ->Args({BareQtRequests, 5})
    ->Args({SyncInMemory, 20})
    ->Args({SyncOnDisk, 20})
    ->Args({BareQtRequests, 20})
    ->ArgNames({"run", "delay_ms"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

// The time zone is fixed first, before Qt or any thread can read it, so that local times come out
// the same on every machine. The application object must exist before the event loop and the
// network classes are used.
int main(int argc, char** argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
