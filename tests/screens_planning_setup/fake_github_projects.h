/*
 * Answers a real GitHubClient from a table instead of the network. A test fills the table through
 * answer or projects and passes client to the code under test; the interceptor turns each request
 * into a key, records it and resolves or rejects it on the spot. The fake and its interceptor
 * share one State, so answers may be added or replaced after the client is built, and the client
 * keeps working if it outlives the fake.
 */
#pragma once
// GitHub played in process for planning set-up: REST requests keyed "<method> <path>", GraphQL
// project lists keyed "graphql viewer" and "graphql org <login>". A key without an answer gets a
// 404; an answer from status 400 on fails like GitHub's error answers. Every request is recorded.

#include "core/network/github_client.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>

namespace kestrune::test {

class FakeGitHubProjects {
public:
    using Json = nlohmann::ordered_json;

    FakeGitHubProjects()
    {
        auto http = std::make_shared<HttpClient>();
        // Added before the HttpClient is moved into the GitHubClient, since http is empty
        // afterwards.
        http->addInterceptor(std::make_shared<Answers>(state_));
        client = std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"));
    }

    // A second answer for the same key replaces the first, so a test can change what a repeated
    // request gets.
    void answer(const QString& key, Json body, int status = 200) { state_->answers[key] = {status, std::move(body)}; }
    // A GraphQL project list answer with these nodes under `owner` ("viewer" or "organization").
    void projects(const QString& key, const char* owner, Json nodes)
    {
        // A braced list of pairs that start with a string becomes a JSON object. With owner
        // "viewer" and an empty array of nodes this gives
        // {"data":{"viewer":{"projectsV2":{"nodes":[]}}}}.
        answer(key, Json{{"data", {{owner, {{"projectsV2", {{"nodes", std::move(nodes)}}}}}}}});
    }
    const QStringList& requests() const { return state_->requests; }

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
            // Recorded before the lookup, so a request that ends in a 404 is listed too, in the
            // order of arrival.
            state_->requests.append(key);
            const auto it = state_->answers.find(key);
            const Answer answer =
                it != state_->answers.end() ? it->second : Answer{404, Json{{"message", "Not Found"}}};
            HttpResponse response;
            response.status = answer.status;
            response.data = answer.body;
            response.rawBody = QByteArray::fromStdString(answer.body.dump());
            response.request = request;
            response.url = request.url();
            // The error carries the response as well, so callers can still read the status and the
            // body: 399 would resolve, 400 is rejected.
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
            // GraphQL requests share one path, so only the body tells them apart; it must be
            // present here.
            const Json& body = *request.body;
            const std::string query = body.contains("query") ? body["query"].get<std::string>() : "";
            // Tested before "viewer", so a query that contains both counts as an organization
            // query. The login comes from the variables: an org of "acme" gives "graphql org
            // acme".
            if (query.find("organization(") != std::string::npos)
                return QStringLiteral("graphql org ")
                       + QString::fromStdString(body["variables"]["org"].get<std::string>());
            if (query.find("viewer") != std::string::npos)
                return QStringLiteral("graphql viewer");
            return QStringLiteral("graphql other");
        }

        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kestrune::test
