#pragma once
// One answer of a server: status, headers, the body as received and, for JSON requests, decoded.

#include "platform/http/http_headers.h"
#include "platform/http/http_request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace kestrune {

struct HttpResponse {
    int status = 0;
    QString statusMessage;  // the reason phrase, as the server wrote it
    HttpHeaders headers;
    QByteArray rawBody;
    // The decoded body: a map, a list or a plain value; null for an empty body and for
    // ResponseType::Bytes. An error answer whose body is not JSON carries its text as a string.
    nlohmann::ordered_json data;
    QString url;  // where the answer came from, after any redirects
    HttpRequest request;

    // The body as text, decoded by the charset that Content-Type names; UTF-8 when it names none
    // or one this system does not know.
    QString text() const;
    // The body's bytes, when they are text() in UTF-8 as it stands: the charset is UTF-8 (or
    // none, or one this system does not know) and the bytes are valid UTF-8 without a byte-order
    // mark. Then text() need not be made to write the body out as UTF-8.
    std::optional<QByteArrayView> utf8Text() const;
};

}  // namespace kestrune
