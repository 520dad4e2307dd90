#pragma once
// GitHub played in process: the real GitHubClient over an HTTP client whose one interceptor answers
// every request from a table instead of the network, and records what was asked. REST requests are
// keyed "<method> <path>" (the path as sent, percent-encoded), GraphQL requests "graphql <kind>"
// by the query they carry: "iterations", "items" or "points". A request without an answer gets a
// 404; an answer with a status from 400 on fails like GitHub's error answers do.

#include "core/network/github_client.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace kestrune::test {

class FakeGitHub {
public:
    using Json = nlohmann::ordered_json;

    FakeGitHub()
    {
        auto http = std::make_shared<HttpClient>();
        http->addInterceptor(std::make_shared<Answers>(state_));
        client = std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"));
    }

    void answer(const QString& key, Json body, int status = 200) { state_->answers[key] = {status, std::move(body)}; }
    void remove(const QString& key) { state_->answers.erase(key); }
    // Every request asked so far, by key, in order.
    const QStringList& requests() const { return state_->requests; }
    qsizetype count(const QString& key) const { return state_->requests.count(key); }
    void clearRequests() { state_->requests.clear(); }

    std::shared_ptr<GitHubClient> client;

private:
    struct Answer {
        int status = 200;
        Json body;
    };
    struct State {
        std::map<QString, Answer> answers;
        QStringList requests;
    };

    class Answers : public HttpInterceptor {
    public:
        explicit Answers(std::shared_ptr<State> state) : state_(std::move(state)) {}

        QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
        {
            const QString key = keyOf(request);
            state_->requests.append(key);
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
                                QStringLiteral("GitHub answered %1 with status %2").arg(key).arg(answer.status));
                co_return HttpStep::reject(std::move(error));
            }
            co_return HttpStep::resolve(std::move(response));
        }

    private:
        static QString keyOf(const HttpRequest& request)
        {
            if (!request.path.endsWith(QLatin1String("/graphql")))
                return request.method + QLatin1Char(' ') + request.path;
            const std::string query =
                request.body && request.body->contains("query") ? (*request.body)["query"].get<std::string>() : "";
            if (query.find("completedIterations") != std::string::npos)
                return QStringLiteral("graphql iterations");
            if (query.find("pageInfo") != std::string::npos)
                return QStringLiteral("graphql points");
            if (query.find("iterationId") != std::string::npos)
                return QStringLiteral("graphql items");
            return QStringLiteral("graphql other");
        }

        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kestrune::test
