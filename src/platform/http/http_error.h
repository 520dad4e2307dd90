#pragma once
// The one exception type of the HTTP layer: what went wrong (its kind), the request, the answer
// when there was one, and a message. Its text form is built only from the kind and the message,
// and no message this layer writes holds a header value, so tokens never reach an error text.

#include "platform/http/http_request.h"
#include "platform/http/http_response.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace kestrune {

class HttpError : public std::exception {
public:
    enum class Kind {
        BadResponse,     // the server answered with a status outside 200-299
        Connection,      // no connection, name not resolved, connection lost, protocol failure
        Timeout,         // nothing moved for longer than the request's time-out
        BadCertificate,  // the TLS handshake or the certificate check failed
        RedirectLimit,   // more redirects than the request allows
        UnsafeRedirect,  // a redirect to a scheme other than http(s), or from https to http
        Cancel,          // the request was aborted before it finished
        Decode,          // a successful answer whose body the JSON decoder refuses
        BadRequest,      // the request cannot be sent as it stands (a header with a line break)
    };

    HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, QString message);

    Kind kind() const { return kind_; }
    const HttpRequest& request() const { return request_; }
    const std::optional<HttpResponse>& response() const { return response_; }
    const QString& message() const { return message_; }

    // "HttpError [<kind>]: <message>"
    QString text() const { return QString::fromStdString(text_); }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    Kind kind_;
    HttpRequest request_;
    std::optional<HttpResponse> response_;
    QString message_;
    std::string text_;
};

// "bad response", "connection", "timeout", "bad certificate", "redirect limit", "unsafe redirect",
// "cancel", "decode", "bad request"
QString httpErrorKindName(HttpError::Kind kind);

}  // namespace kestrune
