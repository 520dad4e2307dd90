#pragma once
// One HTTP request as the interceptor chain sees it: everything the client will send, open to
// change by the request steps, plus an `extra` map in which steps leave notes for later phases.

#include "platform/http/http_headers.h"
#include "platform/json/json_decode.h"

#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune {

// Query parameters in the order they are sent; a name may repeat.
using QueryParameters = std::vector<std::pair<QString, QString>>;

// How the client reads an answer's body.
enum class ResponseType {
    Json,   // decoded into HttpResponse::data (an empty body gives null)
    Bytes,  // left as HttpResponse::rawBody; HttpResponse::text() decodes it by its charset
};

struct HttpRequest {
    QString method = QStringLiteral("GET");
    QString baseUrl{};
    QString path{};  // relative to baseUrl, or an absolute address used as it is
    QueryParameters query{};
    HttpHeaders headers{};                         // default headers already merged under the request's own
    std::optional<nlohmann::ordered_json> body{};  // sent compact, as written, when present
    QVariantMap extra{};

    // Settings copied from the client; a request step may change them for this request alone.
    std::chrono::milliseconds timeout{0};  // longest silence in connect or transfer; 0: none
    int maxRedirects = 5;
    ResponseType responseType = ResponseType::Json;
    bool statusMustSucceed = true;  // a status outside 200-299 is an error
    // What a successful JSON answer's decoded body keeps; an error answer's is decoded whole.
    json::Selection keep{};

    // The full address: base and path joined, then the query appended.
    QString url() const;
};

// `path` appended to `base`, with runs of slashes after the scheme's own "//" made single; a
// `path` that is itself an absolute address ("scheme://...") comes back unchanged. Only the part
// before any "?" is tidied, so slashes inside a query are left alone.
QString joinHttpAddress(const QString& base, const QString& path);

// `address` with the parameters percent-encoded and appended after "?", or after "&" when the
// address already holds a "?". Only letters, digits and "-._~" stay as they are.
QString appendHttpQuery(const QString& address, const QueryParameters& query);

bool isAbsoluteHttpAddress(const QString& address);

}  // namespace kestrune
