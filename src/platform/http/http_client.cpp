#include "platform/http/http_client.h"

#include "platform/json/json_decode.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>

namespace kestrune {

namespace {

const char* const kCancelledByClient = "kestruneCancelledByClient";
const QString kContentType = QStringLiteral("Content-Type");
const QString kJsonType = QStringLiteral("application/json");

// Either an answer or an error; the transfer hands back one of the two.
struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
};

// A header value as sent: QString::fromUtf8 would drop a leading byte-order mark, and a value
// that starts with one must not read as the value after it.
QString headerText(const QByteArray& value)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(value);
}

// The address as it may appear in an error text: without any user name or password.
QString shownAddress(const HttpRequest& request)
{
    return QString::fromLatin1(QUrl(request.url()).toEncoded(QUrl::RemoveUserInfo));
}

QString describe(const HttpRequest& request)
{
    return request.method + QLatin1Char(' ') + shownAddress(request);
}

bool isNetworkLevel(QNetworkReply::NetworkError error)
{
    // Qt numbers transport failures below 100 and proxy failures from 101 to 199; the codes above
    // stand for an HTTP status, which we judge ourselves.
    return error != QNetworkReply::NoError && static_cast<int>(error) < 200;
}

HttpError transportError(const HttpRequest& request, QNetworkReply& reply)
{
    using Kind = HttpError::Kind;
    const QString what = describe(request);
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // Qt ends a transfer whose time-out ran out as if it had been cancelled; only the client
        // itself cancels for other reasons, and it marks those replies.
        if (!reply.property(kCancelledByClient).toBool() && request.timeout.count() > 0)
            return HttpError(Kind::Timeout, request, std::nullopt,
                             what + QStringLiteral(" got no answer within %1 ms").arg(request.timeout.count()));
        if (reply.error() == QNetworkReply::TimeoutError)
            return HttpError(Kind::Timeout, request, std::nullopt, what + QStringLiteral(" timed out"));
        return HttpError(Kind::Cancel, request, std::nullopt, what + QStringLiteral(" was cancelled"));
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError(Kind::BadCertificate, request, std::nullopt,
                         what + QStringLiteral(" failed the TLS check: ") + reply.errorString());
    default:
        return HttpError(Kind::Connection, request, std::nullopt,
                         what + QStringLiteral(" failed: ") + reply.errorString());
    }
}

Outcome readReply(const HttpRequest& request, QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isNetworkLevel(reply.error()) || !status.isValid())
        return {std::nullopt, transportError(request, reply)};

    HttpResponse response;
    response.status = status.toInt();
    response.statusMessage =
        QString::fromLatin1(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers.set(QString::fromLatin1(name), headerText(value));
    response.rawBody = reply.readAll();
    response.url = QString::fromLatin1(reply.url().toEncoded());
    response.request = request;

    const bool success = response.status >= 200 && response.status <= 299;
    bool decodeFailed = false;
    QString whyNotJson;
    if (request.responseType == ResponseType::Json && !response.rawBody.trimmed().isEmpty()) {
        if (auto decoded = json::decode(response.rawBody, &whyNotJson, success ? request.keep : json::Selection())) {
            response.data = std::move(*decoded);
        } else {
            decodeFailed = true;
            // An error page need not be JSON; its text still tells the reader what went wrong.
            if (!success)
                response.data = response.text().toStdString();
        }
    }

    const QString what = describe(request);
    if (!success && request.statusMustSucceed) {
        const QString message = what + QStringLiteral(" failed with status %1").arg(response.status);
        return {std::nullopt, HttpError(HttpError::Kind::BadResponse, request, std::move(response), message)};
    }
    if (decodeFailed && success)
        return {std::nullopt,
                HttpError(HttpError::Kind::Decode, request, std::move(response),
                          what + QStringLiteral(" answered with a body the JSON decoder refused: ") + whyNotJson)};
    return {std::move(response), std::nullopt};
}

// One hop of a request: redirects may change the address, the method and the headers.
struct Hop {
    QUrl url;
    QByteArray verb;
    std::optional<QByteArray> body;
    HttpHeaders headers;
};

QNetworkReply* issue(QNetworkAccessManager& network, const QNetworkRequest& target, const Hop& hop)
{
    if (!hop.body && hop.verb == "GET")
        return network.get(target);
    if (!hop.body && hop.verb == "DELETE")
        return network.deleteResource(target);
    // The other methods announce the length of their body, even an empty one.
    const QByteArray bytes = hop.body.value_or(QByteArray());
    if (hop.verb == "POST")
        return network.post(target, bytes);
    if (hop.verb == "PUT")
        return network.put(target, bytes);
    // PATCH, and GET or DELETE with a body.
    return network.sendCustomRequest(target, hop.verb, bytes);
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HttpError cancelled(const HttpRequest& request)
{
    return HttpError(HttpError::Kind::Cancel, request, std::nullopt,
                     describe(request) + QStringLiteral(" was cancelled"));
}

// Sends the request and follows redirects itself: Qt would pass every header on to whatever
// host a redirect names, credentials included, so a hop to another origin drops them here.
QCoro::Task<Outcome> transfer(QPointer<QNetworkAccessManager> network, HttpRequest request)
{
    if (request.body && !request.headers.contains(kContentType))
        request.headers.set(kContentType, kJsonType);
    for (const auto& [name, value] : request.headers.entries()) {
        // Qt would write such a value as it is, so it could add header lines of its own.
        if (holdsLineBreak(name) || holdsLineBreak(value))
            co_return Outcome{std::nullopt,
                              HttpError(HttpError::Kind::BadRequest, request, std::nullopt,
                                        describe(request) + QStringLiteral(" has a header with a line break in it"))};
    }

    Hop hop{QUrl(request.url()), request.method.toUpper().toLatin1(), std::nullopt, request.headers};
    if (request.body)
        hop.body = QByteArray::fromStdString(request.body->dump());

    for (int redirects = 0;; ++redirects) {
        if (!network)
            co_return Outcome{std::nullopt, cancelled(request)};
        QNetworkRequest target(hop.url);
        target.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (request.timeout.count() > 0)
            target.setTransferTimeout(static_cast<int>(request.timeout.count()));
        for (const auto& [name, value] : hop.headers.entries())
            target.setRawHeader(name.toLatin1(), value.toUtf8());

        QPointer<QNetworkReply> reply = issue(*network, target, hop);
        co_await reply.data();
        if (!reply)
            co_return Outcome{std::nullopt, cancelled(request)};

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (reply->error() != QNetworkReply::NoError || !isRedirect(status) || location.isEmpty()) {
            Outcome outcome = readReply(request, *reply);
            // Nothing below touches the reply again, so it may go before any later step resumes.
            reply->deleteLater();
            co_return outcome;
        }
        reply->deleteLater();

        const QUrl next = hop.url.resolved(QUrl::fromEncoded(location));
        const QString scheme = next.scheme().toLower();
        if (redirects >= request.maxRedirects)
            co_return Outcome{
                std::nullopt,
                HttpError(HttpError::Kind::RedirectLimit, request, std::nullopt,
                          describe(request)
                              + QStringLiteral(" was redirected more than %1 times").arg(request.maxRedirects))};
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || (hop.url.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http")))
            co_return Outcome{std::nullopt,
                              HttpError(HttpError::Kind::UnsafeRedirect, request, std::nullopt,
                                        describe(request) + QStringLiteral(" was redirected to an unsafe address"))};
        if (!sameOrigin(hop.url, next)) {
            hop.headers.remove(QStringLiteral("Authorization"));
            hop.headers.remove(QStringLiteral("Proxy-Authorization"));
            hop.headers.remove(QStringLiteral("Cookie"));
        }
        // 303 always, and 301 and 302 after a POST, continue as a GET without a body, as
        // browsers do; 307 and 308 repeat the request as it was.
        if (status == 303 || ((status == 301 || status == 302) && hop.verb == "POST")) {
            hop.verb = "GET";
            hop.body.reset();
            hop.headers.remove(kContentType);
        }
        hop.url = next;
    }
}

// Runs one request through the steps and the network. It holds everything it needs itself, so
// it never touches the client, which may be gone by the time a step resumes.
QCoro::Task<HttpResponse> runChain(QPointer<QNetworkAccessManager> network,
                                   std::vector<std::shared_ptr<HttpInterceptor>> steps, HttpRequest request)
{
    for (const auto& step : steps) {
        HttpStep result = co_await step->onRequest(request);
        if (result.action() == HttpStep::Action::Resolve)
            co_return result.takeResponse();
        if (result.action() == HttpStep::Action::Reject)
            throw result.takeError();
    }

    Outcome outcome = co_await transfer(network, request);

    if (outcome.response) {
        HttpResponse response = std::move(*outcome.response);
        for (const auto& step : steps) {
            HttpStep result = co_await step->onResponse(response);
            if (result.action() == HttpStep::Action::Resolve)
                co_return result.takeResponse();
            if (result.action() == HttpStep::Action::Reject)
                throw result.takeError();
        }
        co_return response;
    }

    HttpError error = std::move(*outcome.error);
    for (const auto& step : steps) {
        HttpStep result = co_await step->onError(error);
        if (result.action() == HttpStep::Action::Resolve)
            co_return result.takeResponse();
        if (result.action() == HttpStep::Action::Reject)
            throw result.takeError();
    }
    throw error;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), network_(std::make_unique<QNetworkAccessManager>())
{
}

HttpClient::~HttpClient()
{
    // Replies are the manager's children and would be deleted without ever finishing, leaving
    // their callers waiting for good; aborting finishes them first.
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
        if (reply->isFinished())
            continue;
        reply->setProperty(kCancelledByClient, true);
        reply->abort();
    }
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    interceptors_.push_back(std::move(interceptor));
}

HttpRequest HttpClient::makeRequest(const QString& method, const QString& path, RequestOptions options) const
{
    HttpRequest request;
    request.method = method;
    request.baseUrl = options_.baseUrl;
    request.path = path;
    request.query = std::move(options.query);
    request.headers = options_.headers;
    request.headers.merge(options.headers);
    request.body = std::move(options.body);
    request.keep = std::move(options.keep);
    if (request.body && !request.headers.contains(kContentType))
        request.headers.set(kContentType, kJsonType);
    request.timeout = options_.timeout;
    request.maxRedirects = options_.maxRedirects;
    request.responseType = options_.responseType;
    request.statusMustSucceed = options_.statusMustSucceed;
    request.extra = options_.extra;
    return request;
}

QCoro::Task<HttpResponse> HttpClient::send(const QString& method, const QString& path, RequestOptions options)
{
    return runChain(network_.get(), interceptors_, makeRequest(method, path, std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::get(const QString& path, RequestOptions options)
{
    return send(QStringLiteral("GET"), path, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::post(const QString& path, RequestOptions options)
{
    return send(QStringLiteral("POST"), path, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::put(const QString& path, RequestOptions options)
{
    return send(QStringLiteral("PUT"), path, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString& path, RequestOptions options)
{
    return send(QStringLiteral("PATCH"), path, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::deleteResource(const QString& path, RequestOptions options)
{
    return send(QStringLiteral("DELETE"), path, std::move(options));
}

}  // namespace kestrune
