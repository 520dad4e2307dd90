// 50 repositories synced one after another against a loopback GitHub that answers every request
// after a fixed delay. The network floor is requests x delay; the "ratio" counter is the measured
// time over that floor, so what parsing and the database add shows directly. The database file
// lives in memory-backed storage (/dev/shm) for the first run and on disk for the second: a disk
// that syncs every commit adds its own cost, which is the machine's and not the sync's. A third
// run makes the same requests without the sync, to show the share of the HTTP layer.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database_provider.h"
#include "core/network/github_endpoints.h"
#include "features/sync/data/sync_service.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/storage/memory_secure_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>

using namespace kestrune;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kRepositories = 50;
constexpr int kRequestsPerRepository = 5;
constexpr int kDelayMs = 5;

// A minimal HTTP/1.1 server: every request on a kept-alive connection is answered with the body
// registered for its path, kDelayMs after it arrived.
class DelayedServer {
public:
    DelayedServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onReadyRead(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    buffers_.erase(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void setBody(const QByteArray& path, const Json& body) { bodies_[path] = QByteArray::fromStdString(body.dump()); }
    int answered() const { return answered_; }

private:
    void onReadyRead(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
            const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            const auto it = bodies_.find(path);
            const QByteArray body = it != bodies_.end() ? it->second : QByteArray("{\"message\":\"Not Found\"}");
            const QByteArray status = it != bodies_.end() ? "200 OK" : "404 Not Found";
            QPointer<QTcpSocket> alive(socket);
            QTimer::singleShot(kDelayMs, Qt::PreciseTimer, socket, [this, alive, status, body] {
                if (!alive)
                    return;
                alive->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\n"
                             "Connection: keep-alive\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\n\r\n" + body);
                ++answered_;
            });
        }
    }

    std::map<QByteArray, QByteArray> bodies_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    int answered_ = 0;
    // Last, so it goes first: its sockets report their disconnection into buffers_ as they go.
    QTcpServer server_;
};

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

std::string iso(int daysAgo)
{
    const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(-qint64(daysAgo) * 86'400);
    return t.toString(Qt::ISODate).toStdString();
}

// Full first pages shaped like GitHub's: 100 commits, 30 branches, 30 open pull requests and
// 30 contributors per repository.
void registerRepository(DelayedServer& server, const std::string& name)
{
    const std::string full = "acme/" + name;
    const QByteArray base = QByteArray::fromStdString("/repos/" + full);
    server.setBody(base, Json{{"id", 1000 + name.size()},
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
    server.setBody(base + "/commits", commits);
    Json branches = Json::array();
    for (int i = 0; i < 30; ++i)
        branches.push_back(Json{{"name", "branch-" + std::to_string(i)},
                                {"commit", {{"sha", commits[i]["sha"]}, {"url", "https://api.github.com/x"}}},
                                {"protected", i == 0}});
    server.setBody(base + "/branches", branches);
    Json pulls = Json::array();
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
    server.setBody(base + "/pulls", pulls);
    Json contributors = Json::array();
    for (int i = 0; i < 30; ++i) {
        Json c = user(i);
        c["contributions"] = 300 - i * 10;
        contributors.push_back(c);
    }
    server.setBody(base + "/contributors", contributors);
}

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

QCoro::Task<> syncAll(std::shared_ptr<SyncService> service, QList<RepositoryEntity> repositories)
{
    for (const RepositoryEntity& repository : repositories)
        co_await service->syncRepository(repository, [](const SyncProgress&) {});
}

void BM_SyncFiftyRepositories(benchmark::State& state)
{
    const bool onDisk = state.range(0) == 1;
    const QString shm = QStringLiteral("/dev/shm");
    if (!onDisk && !QDir(shm).exists()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    QTemporaryDir documents(onDisk ? QDir::temp().filePath("sync-bench-XXXXXX") : shm + "/sync-bench-XXXXXX");
    paths::overrideDocumentsDirectory(documents.path());
    // The HTTP log's lines would otherwise dominate what is measured.
    log::setSink([](const log::Record&) {});

    DelayedServer server;
    auto database = std::make_shared<AppDatabase>();
    ProviderContainer container({
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{server.baseUrl(), server.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    });
    async::waitFor(container.notifier(authStateProvider)->signInWithToken("ghp_BenchToken"));

    QList<RepositoryEntity> repositories;
    for (int i = 0; i < kRepositories; ++i) {
        const std::string name = "repo-" + std::to_string(i);
        registerRepository(server, name);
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
    std::shared_ptr<SyncService> service = container.read(syncServiceProvider);

    QElapsedTimer elapsed;
    qint64 totalNs = 0;
    const bool fetchOnly = state.range(1) == 1;
    auto github = container.read(githubClientProvider);
    for (auto _ : state) {
        elapsed.start();
        if (fetchOnly)
            async::waitFor(fetchAll(github, repositories));
        else
            async::waitFor(syncAll(service, repositories));
        totalNs += elapsed.nsecsElapsed();
    }

    const double floorMs = double(kRepositories) * kRequestsPerRepository * kDelayMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = double(totalNs) / 1e6 / double(state.iterations()) / floorMs;
    state.counters["requests"] = double(server.answered()) / double(state.iterations());
    state.SetLabel(fetchOnly ? "the five requests alone, nothing parsed into rows or stored"
                   : onDisk  ? "database on disk"
                             : "database in /dev/shm");

    log::setSink({});
    paths::clearDocumentsDirectoryOverride();
}
// Arguments: where the database lives (0 /dev/shm, 1 disk); 1 to make only the requests, which
// shows what the HTTP layer and its logging cost before the sync does anything.
BENCHMARK(BM_SyncFiftyRepositories)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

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
