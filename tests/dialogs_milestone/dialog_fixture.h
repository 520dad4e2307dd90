#pragma once
// The milestone dialogs over a real container: a database on a temporary file, GitHub played in
// process (answers by "<method> <path>", every request recorded with its JSON body), the planning
// repository and the workspace's repositories as set by the test, and a fixed clock.

#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"
#include "platform/providers/container.h"
#include "support/fixed_clock.h"
#include "support/temp_documents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrune::test {

class DialogGitHub {
public:
    using Json = nlohmann::ordered_json;

    struct Sent {
        QString key;
        Json body;
    };

    DialogGitHub()
    {
        auto http = std::make_shared<HttpClient>();
        http->addInterceptor(std::make_shared<Answers>(state_));
        client = std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"));
    }

    void answer(const QString& key, Json body, int status = 200) { state_->answers[key] = {status, std::move(body)}; }
    // The next request of that key stays unanswered until release().
    void hold(const QString& key) { state_->held = key; }
    void release()
    {
        if (auto resume = std::exchange(state_->resume, {}))
            resume();
    }
    const std::vector<Sent>& sent() const { return state_->sent; }
    std::optional<Json> bodyOf(const QString& key) const
    {
        for (const Sent& s : state_->sent) {
            if (s.key == key)
                return s.body;
        }
        return std::nullopt;
    }

    std::shared_ptr<GitHubClient> client;

private:
    struct Answer {
        int status = 200;
        Json body;
    };
    struct State {
        std::map<QString, Answer> answers;
        std::vector<Sent> sent;
        QString held;
        std::function<void()> resume;
    };

    // Resumes its awaiter when the test releases it.
    struct Gate {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { state->resume = [h] { h.resume(); }; }
        void await_resume() const noexcept {}
    };

    class Answers : public HttpInterceptor {
    public:
        explicit Answers(std::shared_ptr<State> state) : state_(std::move(state)) {}

        QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
        {
            const QString key = request.method + QLatin1Char(' ') + request.path;
            state_->sent.push_back({key, request.body ? *request.body : Json()});
            if (!state_->held.isEmpty() && key == state_->held) {
                state_->held.clear();
                // Named first: g++ 12 destroys an aggregate temporary inside co_await twice.
                Gate gate{state_};
                co_await gate;
            }
            const auto it = state_->answers.find(key);
            const Answer answer = it != state_->answers.end() ? it->second : Answer{404, Json{{"message", "Not Found"}}};
            HttpResponse response;
            response.status = answer.status;
            response.data = answer.body;
            response.rawBody = QByteArray::fromStdString(answer.body.dump());
            response.request = request;
            response.url = request.url();
            if (answer.status >= 400) {
                HttpError error(HttpError::Kind::BadResponse, request, response,
                                QStringLiteral("GitHub answered with status %1").arg(answer.status));
                co_return HttpStep::reject(std::move(error));
            }
            co_return HttpStep::resolve(std::move(response));
        }

    private:
        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class DialogTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    // Runs the pending events until `condition` holds; false after two seconds.
    static bool spinUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 2000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // deleteLater() runs only from an event loop; the test has none of its own.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // The container is made on first use, so a test can set what it serves first.
    ProviderContainer& container()
    {
        if (!container_) {
            std::vector<ProviderOverride> overrides{
                databaseProvider.overrideWithValue(database),
                githubClientProvider.overrideWithValue(github.client),
                planningRepoInfoProvider.overrideWith([this](Ref&) { return repoInfo; }),
                planningRepositoryEntityProvider.overrideWith(
                    [this](Ref&) { return singleValueStream(planningRepository); }),
                workspaceRepositoriesProvider.overrideWith([this](Ref&) {
                    if (repositoriesError) {
                        auto source = StreamSource<QList<RepositoryEntity>>::create();
                        auto stream = source->stream();
                        QTimer::singleShot(0, [source] {
                            source->addError(std::make_exception_ptr(std::runtime_error("disk gone")));
                        });
                        return stream;
                    }
                    return singleValueStream(repositories);
                }),
            };
            container_ = std::make_unique<ProviderContainer>(std::move(overrides));
        }
        return *container_;
    }

    static RepositoryEntity repository(const QString& fullName)
    {
        return RepositoryEntity({
            .id = fullName,
            .workspaceId = "w1",
            .githubId = 1,
            .name = fullName.section('/', 1),
            .fullName = fullName,
            .url = "https://github.com/" + fullName,
            .defaultBranch = "main",
            .syncStatus = SyncStatus::synced,
            .lastParsedAt = std::nullopt,
            .rawMetadata = std::nullopt,
        });
    }

    TempDocuments documents;
    FixedClock clock{localTime(2026, 3, 10, 9, 30)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    DialogGitHub github;
    std::optional<PlanningRepoInfo> repoInfo = PlanningRepoInfo({.owner = "acme", .repo = "plan"});
    std::optional<PlanningRepositoryEntity> planningRepository = PlanningRepositoryEntity({
        .id = "p1",
        .workspaceId = "w1",
        .owner = QStringLiteral("acme"),
        .name = QStringLiteral("plan"),
        .fullName = QStringLiteral("acme/plan"),
        .projectId = std::nullopt,
        .repositoryId = std::nullopt,
        .lastParsedAt = std::nullopt,
    });
    QList<RepositoryEntity> repositories{repository("acme/api"), repository("acme/web")};
    bool repositoriesError = false;
    int syncs = 0;
    std::unique_ptr<ProviderContainer> container_;
};

}  // namespace kestrune::test
