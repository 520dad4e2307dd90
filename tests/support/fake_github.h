#pragma once
// GitHub played in process: the real GitHubClient over an HTTP client whose one interceptor answers
// every request from a table instead of the network, and records what was asked (with its JSON
// body). REST requests are keyed "<method> <path>" (the path as sent, percent-encoded); GraphQL
// requests "graphql <name>", named by the query they carry in one of two ways, or like REST ones
// (GraphQlKeys). A request without an answer gets
// a 404; an answer with a status from 400 on fails like GitHub's error answers do. One request can
// be held in flight until the test releases it.

#include "core/network/github_client.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::test {

// How GraphQL requests are keyed.
enum class GraphQlKeys {
    // The planning sync's queries: "graphql iterations", "graphql points" or "graphql items".
    planningQueries,
    // Project lists by owner: "graphql viewer" and "graphql org <login>".
    projectOwners,
    // Like REST requests: "POST <endpoint>".
    asSent,
};

class FakeGitHub {
public:
    using Json = nlohmann::ordered_json;

    explicit FakeGitHub(GraphQlKeys keys = GraphQlKeys::planningQueries)
    {
        auto http = std::make_shared<HttpClient>();
        http->addInterceptor(std::make_shared<Answers>(state_, keys));
        client = std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"));
    }

    void answer(const QString& key, Json body, int status = 200) { state_->answers[key] = {status, std::move(body)}; }
    void remove(const QString& key) { state_->answers.erase(key); }
    // A GraphQL project list answer with these nodes under `owner` ("viewer" or "organization").
    void projects(const QString& key, const char* owner, Json nodes)
    {
        answer(key, Json{{"data", {{owner, {{"projectsV2", {{"nodes", std::move(nodes)}}}}}}}});
    }
    // The next request of that key stays unanswered until release().
    void hold(const QString& key) { state_->held = key; }
    void release()
    {
        if (auto resume = std::exchange(state_->resume, {}))
            resume();
    }
    // Every request asked so far, by key, in order.
    const QStringList& requests() const { return state_->requests; }
    qsizetype count(const QString& key) const { return state_->requests.count(key); }
    // The JSON body of the first request of that key (null for one without a body).
    std::optional<Json> bodyOf(const QString& key) const
    {
        const qsizetype at = state_->requests.indexOf(key);
        if (at < 0)
            return std::nullopt;
        return state_->bodies[static_cast<size_t>(at)];
    }
    void clearRequests()
    {
        state_->requests.clear();
        state_->bodies.clear();
    }

    std::shared_ptr<GitHubClient> client;

private:
    struct Answer {
        int status = 200;
        Json body;
    };
    struct State {
        std::map<QString, Answer> answers;
        QStringList requests;
        std::vector<Json> bodies;  // one a request, in the same order
        QString held;
        std::function<void()> resume;
    };

    // Resumes its awaiter when the test releases it.
    struct Gate {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h)
        {
            state->resume = [h] { h.resume(); };
        }
        void await_resume() const noexcept {}
    };

    class Answers : public HttpInterceptor {
    public:
        Answers(std::shared_ptr<State> state, GraphQlKeys keys) : state_(std::move(state)), keys_(keys) {}

        QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
        {
            const QString key = keyOf(request);
            state_->requests.append(key);
            state_->bodies.push_back(request.body ? *request.body : Json());
            if (!state_->held.isEmpty() && key == state_->held) {
                state_->held.clear();
                // Named first: g++ 12 destroys an aggregate temporary inside co_await twice.
                Gate gate{state_};
                co_await gate;
            }
            const auto it = state_->answers.find(key);
            const Answer answer =
                it != state_->answers.end() ? it->second : Answer{404, Json{{"message", "Not Found"}}};
            HttpResponse response;
            response.status = answer.status;
            response.data = answer.body;
            response.rawBody = QByteArray::fromStdString(answer.body.dump());
            response.request = request;
            response.url = request.url();
            if (answer.status >= 400) {
                HttpError error(HttpError::Kind::BadResponse, request, response,
                                QStringLiteral("GitHub answered %1 with status %2").arg(key).arg(answer.status));
                co_return HttpStep::reject(std::move(error));
            }
            co_return HttpStep::resolve(std::move(response));
        }

    private:
        QString keyOf(const HttpRequest& request) const
        {
            if (keys_ == GraphQlKeys::asSent || !request.path.endsWith(QLatin1String("/graphql")))
                return request.method + QLatin1Char(' ') + request.path;
            const Json body = request.body ? *request.body : Json::object();
            const std::string query = body.contains("query") ? body["query"].get<std::string>() : "";
            if (keys_ == GraphQlKeys::projectOwners) {
                if (query.find("organization(") != std::string::npos)
                    return QStringLiteral("graphql org ")
                           + QString::fromStdString(body["variables"]["org"].get<std::string>());
                if (query.find("viewer") != std::string::npos)
                    return QStringLiteral("graphql viewer");
                return QStringLiteral("graphql other");
            }
            if (query.find("completedIterations") != std::string::npos)
                return QStringLiteral("graphql iterations");
            if (query.find("pageInfo") != std::string::npos)
                return QStringLiteral("graphql points");
            if (query.find("iterationId") != std::string::npos)
                return QStringLiteral("graphql items");
            return QStringLiteral("graphql other");
        }

        std::shared_ptr<State> state_;
        GraphQlKeys keys_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kestrune::test
