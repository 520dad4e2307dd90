#pragma once
// Our HTTP client over QNetworkAccessManager: a base address, a time-out, default headers, JSON
// request bodies, decoded JSON answers, a redirect limit and an ordered chain of interceptors.
// Every operation is a coroutine; a failure is thrown as HttpError (see http_error.h).

#include "platform/http/http_error.h"
#include "platform/http/http_headers.h"
#include "platform/http/http_interceptor.h"
#include "platform/http/http_request.h"
#include "platform/http/http_response.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace kestrune {

struct HttpClientOptions {
    QString baseUrl{};
    // Longest time without progress while connecting or receiving; 0 waits for ever.
    std::chrono::milliseconds timeout{0};
    HttpHeaders headers{};  // sent with every request unless the request names its own
    int maxRedirects = 5;
    ResponseType responseType = ResponseType::Json;
    // false: every status is an answer, and only a failed transfer is an error.
    bool statusMustSucceed = true;
    // Notes every request of this client starts with (HttpRequest::extra), such as which service
    // it goes to; a failure carries them in its request.
    QVariantMap extra{};
};

// What one call adds to the client's settings.
struct RequestOptions {
    QueryParameters query{};
    HttpHeaders headers{};                         // merged over the client's default headers
    std::optional<nlohmann::ordered_json> body{};  // sent as JSON ("Content-Type" defaults to JSON)
    json::Selection keep{};                        // what a successful answer's decoded body keeps
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    // Aborts the requests still in flight; their callers receive an error of kind Cancel.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& options() const { return options_; }

    // Steps run in the order they were added, in every phase.
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    QCoro::Task<HttpResponse> get(const QString& path, RequestOptions options = {});
    QCoro::Task<HttpResponse> post(const QString& path, RequestOptions options = {});
    QCoro::Task<HttpResponse> put(const QString& path, RequestOptions options = {});
    QCoro::Task<HttpResponse> patch(const QString& path, RequestOptions options = {});
    QCoro::Task<HttpResponse> deleteResource(const QString& path, RequestOptions options = {});
    // Any method ("GET", "POST", "PUT", "PATCH", "DELETE", ...).
    QCoro::Task<HttpResponse> send(const QString& method, const QString& path, RequestOptions options = {});

private:
    // The request as the first step sees it: the client's settings with the call's own merged in.
    HttpRequest makeRequest(const QString& method, const QString& path, RequestOptions options) const;

    HttpClientOptions options_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
};

}  // namespace kestrune
