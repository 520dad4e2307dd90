#pragma once
// The application's only contact with Productboard's REST interface: the feature tree, the
// feature statuses, a token check, and creating or updating the sub-feature that stands for a
// planning milestone. It goes through a plain HTTP client of its own (none of the GitHub steps)
// and holds the API token in memory only; the Productboard push sets it before each use.

#include "core/network/productboard_api_exception.h"
#include "features/productboard/domain/productboard_feature.h"
#include "platform/http/http_client.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace kestrune {

// Connect and receive alike: a silent server must not hold the push dialog for ever.
inline constexpr std::chrono::milliseconds productboardHttpTimeout{30'000};

class ProductboardClient {
public:
    // https://api.productboard.com
    static QString publicApiRoot();

    // Without a token; `apiRoot` is where the request paths are joined to.
    explicit ProductboardClient(QString apiRoot = publicApiRoot());

    const QString& apiRoot() const;
    const std::optional<QString>& apiToken() const;
    // Read again for every request, so a call already running picks up the new token on its
    // next page. An empty token is a token: it is sent, and Productboard's answer decides.
    void setApiToken(std::optional<QString> token);
    // A step every request passes before it is sent (the application's refuses them all in demo
    // mode); what it raises reaches the caller, also from testConnection.
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // Every feature of the space, 100 to a page, one page after another, arranged as a tree: each
    // parent directly before its descendants, siblings by name. Only 200 is accepted on any page.
    QCoro::Task<QList<ProductboardFeature>> getFeatures();
    // One feature by its id, answered 200; for naming a feature the listing left out. Its depth and
    // parent name are not set.
    QCoro::Task<ProductboardFeature> getFeature(QString featureId);
    // The space's feature statuses in Productboard's order.
    QCoro::Task<QList<ProductboardStatus>> getStatuses();
    // True when Productboard accepts the token; false without a token (nothing is sent) and on
    // any failure, except that a request an interceptor refused (demo mode) raises its refusal.
    QCoro::Task<bool> testConnection();
    // A sub-feature under the feature `parentFeatureId`, with a status only when one is given and
    // an end date only when one is given. Answered 200 or 201: the created feature (callers need
    // its id). Plain parameters rather than an aggregate of them: g++ 12 destroys an aggregate
    // temporary twice when it stands inside a co_await expression.
    QCoro::Task<ProductboardFeature> createSubFeature(QString name, QString description, QString parentFeatureId,
                                                      QDateTime startDate, std::optional<QDateTime> endDate,
                                                      std::optional<ProductboardStatus> status);
    // New texts and dates, and a status only when one is given, for the feature `featureId`;
    // neither type nor parent is sent. Answered 200: the updated feature.
    QCoro::Task<ProductboardFeature> updateFeature(QString featureId, QString name, QString description,
                                                   QDateTime startDate, std::optional<QDateTime> endDate,
                                                   std::optional<ProductboardStatus> status);

private:
    struct Shared;

    // "Authorization" with the bearer token, "Content-Type" and "X-Version", for every request.
    static HttpHeaders _headers(const Shared& shared);
    // Year, then two-digit month and day, joined by "-", from the date's own calendar fields.
    static QString _formatDate(const QDateTime& date);
    // Where the next page starts, read from the answer's "links" / "next": its decoded
    // "pageCursor" or, for answers that page by position as Productboard documents, its
    // "pageOffset". The first of the pair is the query parameter to send it in.
    static std::optional<std::pair<QString, QString>> _extractCursor(const nlohmann::ordered_json& answer);
    static QList<ProductboardFeature> _buildHierarchy(const QList<ProductboardFeature>& features);

    // Held by every running call too, so a call outlives the client that started it.
    std::shared_ptr<Shared> shared_;
};

// The Productboard API root the application talks to; tests override it with a loopback server.
extern const Provider<QString> productboardApiRootProvider;

// One client for the application's lifetime, made without a token; it watches nothing, so it is
// never rebuilt and every caller shares its token. In demo mode it sends nothing
// (DemoRequestRefusal).
extern const Provider<std::shared_ptr<ProductboardClient>> productboardClientProvider;

}  // namespace kestrune
