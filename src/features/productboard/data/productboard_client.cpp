#include "features/productboard/data/productboard_client.h"

#include "core/network/failure_text.h"
#include "core/network/github_sign_in.h"
#include "platform/json/json_decode.h"
#include "platform/records/errors.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrune {

namespace {

const QString kFeaturesPath = QStringLiteral("/features");

// Productboard's answers are read by status and as text, so the client neither checks the status
// nor decodes the body itself.
HttpClientOptions clientOptions(const QString& apiRoot)
{
    return {
        .baseUrl = apiRoot,
        .timeout = productboardHttpTimeout,
        .headers = {},
        .maxRedirects = 5,
        .responseType = ResponseType::Bytes,
        .statusMustSucceed = false,
        .extra = {{QString::fromLatin1(failureServiceNote), QStringLiteral("Productboard")}},
    };
}

// Fails with the decoder's json::FormatError when the body is not JSON.
nlohmann::ordered_json decodeBody(const HttpResponse& response)
{
    const QByteArray bytes = response.text().toUtf8();
    return json::decodeOrThrow(QByteArrayView(bytes));
}

// The "data" array of a list answer.
const nlohmann::ordered_json& dataList(const nlohmann::ordered_json& answer)
{
    if (!answer.is_object())
        records::throwWrongType("answer", "an object", answer);
    const auto data = answer.find("data");
    if (data == answer.end())
        throw TypeError(QStringLiteral("The answer has no \"data\""));
    if (!data->is_array())
        records::throwWrongType("data", "an array", *data);
    return *data;
}

ProductboardFeature featureFromAnswer(const nlohmann::ordered_json& answer)
{
    if (!answer.is_object())
        records::throwWrongType("answer", "an object", answer);
    const auto data = answer.find("data");
    if (data == answer.end())
        throw TypeError(QStringLiteral("The answer has no \"data\""));
    return ProductboardFeature::fromJson(*data);
}

nlohmann::ordered_json text(const QString& value)
{
    return value.toStdString();
}

// The id as one path segment: percent-encoded, and never one that would name another resource.
QString featurePath(const QString& featureId)
{
    if (featureId.isEmpty() || featureId == QLatin1String(".") || featureId == QLatin1String(".."))
        throw ProductboardApiException(QStringLiteral("Invalid feature id: \"%1\"").arg(featureId));
    return kFeaturesPath + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(featureId));
}

ProductboardApiException failure(const QString& what, ProductboardApiException::Request request,
                                 const HttpResponse& response, bool withBody)
{
    QString message = what + QString::number(response.status);
    if (withBody)
        message += QStringLiteral(" - ") + response.text();
    return ProductboardApiException(std::move(message), request, response.status);
}

// The request body of a create or update: the fields given so far, then the status when one is
// chosen and the timeframe, wrapped in "data".
nlohmann::ordered_json withStatusAndTimeframe(nlohmann::ordered_json data,
                                              const std::optional<ProductboardStatus>& status, const QString& startDate,
                                              const std::optional<QString>& endDate)
{
    if (status)
        data["status"]["id"] = text(status->id());
    data["timeframe"]["startDate"] = text(startDate);
    if (endDate)
        data["timeframe"]["endDate"] = text(*endDate);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["data"] = std::move(data);
    return body;
}

}  // namespace

// The calls below build their RequestOptions as named values before awaiting: g++ 12 destroys an
// aggregate temporary inside a co_await expression twice.

struct ProductboardClient::Shared {
    explicit Shared(const QString& root) : http(clientOptions(root)) {}

    HttpClient http;
    std::optional<QString> apiToken;
};

QString ProductboardClient::publicApiRoot()
{
    return QStringLiteral("https://api.productboard.com");
}

ProductboardClient::ProductboardClient(QString apiRoot) : shared_(std::make_shared<Shared>(apiRoot)) {}

const QString& ProductboardClient::apiRoot() const
{
    return shared_->http.options().baseUrl;
}

const std::optional<QString>& ProductboardClient::apiToken() const
{
    return shared_->apiToken;
}

void ProductboardClient::setApiToken(std::optional<QString> token)
{
    shared_->apiToken = std::move(token);
}

void ProductboardClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    shared_->http.addInterceptor(std::move(interceptor));
}

HttpHeaders ProductboardClient::_headers(const Shared& shared)
{
    // Without a token nothing is sent at all, rather than a header reading "Bearer null".
    if (!shared.apiToken)
        throw ProductboardApiException(QStringLiteral("No API token set"));
    return {
        {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *shared.apiToken},
        {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
        {QStringLiteral("X-Version"), QStringLiteral("1")},
    };
}

QString ProductboardClient::_formatDate(const QDateTime& date)
{
    const QDate day = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<std::pair<QString, QString>> ProductboardClient::_extractCursor(const nlohmann::ordered_json& answer)
{
    const auto links = answer.find("links");
    if (links == answer.end() || links->is_null())
        return std::nullopt;
    if (!links->is_object())
        records::throwWrongType("links", "an object", *links);
    const auto next = links->find("next");
    if (next == links->end() || next->is_null())
        return std::nullopt;
    if (!next->is_string())
        records::throwWrongType("next", "text", *next);
    const QUrl address(QString::fromStdString(next->get_ref<const std::string&>()), QUrl::TolerantMode);
    if (!address.isValid())
        return std::nullopt;
    const QUrlQuery query(address);
    // Without the offset fallback a listing that pages by position would silently end after
    // its first hundred features.
    for (const QString& name : {QStringLiteral("pageCursor"), QStringLiteral("pageOffset")}) {
        if (query.hasQueryItem(name))
            return std::pair(name, query.queryItemValue(name, QUrl::FullyDecoded));
    }
    return std::nullopt;
}

QList<ProductboardFeature> ProductboardClient::_buildHierarchy(const QList<ProductboardFeature>& features)
{
    // Indices into `features`, grouped by parent id in fetched order; the roots have no parent.
    std::vector<qsizetype> roots;
    QHash<QString, std::vector<qsizetype>> children;
    for (qsizetype i = 0; i < features.size(); ++i) {
        if (const std::optional<QString>& parentId = features[i].parentId())
            children[*parentId].push_back(i);
        else
            roots.push_back(i);
    }
    // By UTF-16 code units, so upper case comes before lower case; equal names keep fetched order.
    const auto byName = [&features](qsizetype a, qsizetype b) { return features[a].name() < features[b].name(); };
    std::stable_sort(roots.begin(), roots.end(), byName);
    for (auto& group : children)
        std::stable_sort(group.begin(), group.end(), byName);

    // Depth first from the roots, so features whose parents never lead to a root are not
    // reached. Walked with a stack of our own rather than by recursion, and each feature placed
    // once, so a deep tree cannot exhaust the call stack and repeated ids cannot loop.
    struct Visit {
        qsizetype index;
        int depth;
        std::optional<QString> parentName;
    };
    std::vector<Visit> pending;
    // A feature is claimed by the first parent that reaches it, before it is visited.
    std::vector<bool> claimed(static_cast<size_t>(features.size()), false);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        claimed[static_cast<size_t>(*it)] = true;
        pending.push_back({*it, 0, std::nullopt});
    }
    QList<ProductboardFeature> result;
    result.reserve(features.size());
    while (!pending.empty()) {
        const Visit visit = std::move(pending.back());
        pending.pop_back();
        const ProductboardFeature& feature = features[visit.index];
        result.append(feature.copyWith(visit.depth, visit.parentName));
        const auto group = children.constFind(feature.id());
        if (group == children.cend())
            continue;
        for (auto it = group->rbegin(); it != group->rend(); ++it) {
            if (claimed[static_cast<size_t>(*it)])
                continue;
            claimed[static_cast<size_t>(*it)] = true;
            pending.push_back({*it, visit.depth + 1, feature.name()});
        }
    }
    return result;
}

QCoro::Task<QList<ProductboardFeature>> ProductboardClient::getFeatures()
{
    const std::shared_ptr<Shared> shared = shared_;
    QList<ProductboardFeature> collected;
    std::optional<std::pair<QString, QString>> cursor;
    QSet<std::pair<QString, QString>> cursorsSeen;
    for (;;) {
        QueryParameters query{{QStringLiteral("pageLimit"), QStringLiteral("100")}};
        if (cursor)
            query.emplace_back(cursor->first, cursor->second);
        RequestOptions options{.query = std::move(query), .headers = _headers(*shared)};
        const HttpResponse response = co_await shared->http.get(kFeaturesPath, std::move(options));
        if (response.status != 200)
            throw failure(QStringLiteral("Failed to fetch features: "),
                          ProductboardApiException::Request::fetchFeatures, response, false);

        const nlohmann::ordered_json answer = decodeBody(response);
        for (const nlohmann::ordered_json& element : dataList(answer))
            collected.append(ProductboardFeature::fromJson(element));

        cursor = _extractCursor(answer);
        // A server that hands out a cursor it gave before would keep us paging for ever.
        if (!cursor || cursorsSeen.contains(*cursor))
            break;
        cursorsSeen.insert(*cursor);
    }
    co_return _buildHierarchy(collected);
}

QCoro::Task<ProductboardFeature> ProductboardClient::getFeature(QString featureId)
{
    const std::shared_ptr<Shared> shared = shared_;
    const QString path = featurePath(featureId);
    RequestOptions options{.headers = _headers(*shared)};
    const HttpResponse response = co_await shared->http.get(path, std::move(options));
    if (response.status != 200)
        throw failure(QStringLiteral("Failed to fetch feature: "), ProductboardApiException::Request::fetchFeature,
                      response, false);
    co_return featureFromAnswer(decodeBody(response));
}

QCoro::Task<QList<ProductboardStatus>> ProductboardClient::getStatuses()
{
    const std::shared_ptr<Shared> shared = shared_;
    RequestOptions options{.headers = _headers(*shared)};
    const HttpResponse response = co_await shared->http.get(QStringLiteral("/feature-statuses"), std::move(options));
    if (response.status != 200)
        throw failure(QStringLiteral("Failed to fetch statuses: "), ProductboardApiException::Request::fetchStatuses,
                      response, false);
    const nlohmann::ordered_json answer = decodeBody(response);
    QList<ProductboardStatus> statuses;
    for (const nlohmann::ordered_json& element : dataList(answer))
        statuses.append(ProductboardStatus::fromJson(element));
    co_return statuses;
}

QCoro::Task<bool> ProductboardClient::testConnection()
{
    const std::shared_ptr<Shared> shared = shared_;
    if (!shared->apiToken)
        co_return false;
    try {
        RequestOptions options{.headers = _headers(*shared)};
        const HttpResponse response = co_await shared->http.get(QStringLiteral("/products"), std::move(options));
        co_return response.status == 200;
    } catch (const GitHubSignInRequired&) {
        // Not asked at all: "no" would blame the token.
        throw;
    } catch (...) {
        // A token check has two outcomes only; why it failed is not the caller's concern.
        co_return false;
    }
}

QCoro::Task<ProductboardFeature> ProductboardClient::createSubFeature(QString name, QString description,
                                                                      QString parentFeatureId, QDateTime startDate,
                                                                      std::optional<QDateTime> endDate,
                                                                      std::optional<ProductboardStatus> status)
{
    const std::shared_ptr<Shared> shared = shared_;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["name"] = text(name);
    data["description"] = text(description);
    data["type"] = "subfeature";
    data["parent"]["feature"]["id"] = text(parentFeatureId);
    std::optional<QString> end;
    if (endDate)
        end = _formatDate(*endDate);
    nlohmann::ordered_json body = withStatusAndTimeframe(std::move(data), status, _formatDate(startDate), end);

    RequestOptions options{.headers = _headers(*shared), .body = std::move(body)};
    const HttpResponse response = co_await shared->http.post(kFeaturesPath, std::move(options));
    if (response.status != 200 && response.status != 201)
        throw failure(QStringLiteral("Failed to create sub-feature: "),
                      ProductboardApiException::Request::createSubFeature, response, true);
    co_return featureFromAnswer(decodeBody(response));
}

QCoro::Task<ProductboardFeature> ProductboardClient::updateFeature(QString featureId, QString name, QString description,
                                                                   QDateTime startDate,
                                                                   std::optional<QDateTime> endDate,
                                                                   std::optional<ProductboardStatus> status)
{
    const std::shared_ptr<Shared> shared = shared_;
    const QString path = featurePath(featureId);
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["name"] = text(name);
    data["description"] = text(description);
    std::optional<QString> end;
    if (endDate)
        end = _formatDate(*endDate);
    nlohmann::ordered_json body = withStatusAndTimeframe(std::move(data), status, _formatDate(startDate), end);

    RequestOptions options{.headers = _headers(*shared), .body = std::move(body)};
    const HttpResponse response = co_await shared->http.patch(path, std::move(options));
    if (response.status != 200)
        throw failure(QStringLiteral("Failed to update feature: "), ProductboardApiException::Request::updateFeature,
                      response, true);
    co_return featureFromAnswer(decodeBody(response));
}

}  // namespace kestrune

namespace kestrune {

const Provider<QString> productboardApiRootProvider{"productboardApiRootProvider",
                                                    [](Ref&) { return ProductboardClient::publicApiRoot(); }};

const Provider<std::shared_ptr<ProductboardClient>> productboardClientProvider{
    "productboardClientProvider", [](Ref& ref) {
        // Read, not watched: the root is fixed for the container's lifetime.
        auto client = std::make_shared<ProductboardClient>(ref.read(productboardApiRootProvider));
        client->addInterceptor(std::make_shared<DemoRequestRefusal>(ref, QStringLiteral("Productboard")));
        return client;
    }};

}  // namespace kestrune
