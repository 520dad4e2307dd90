/*
 * Gives each error kind a fixed label and builds the exception, whose full text is composed once
 * at construction so that what() only has to return a pointer.
 */
#include "platform/http/http_error.h"

namespace kestrune {

QString httpErrorKindName(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::BadResponse: return QStringLiteral("bad response");
    case HttpError::Kind::Connection: return QStringLiteral("connection");
    case HttpError::Kind::Timeout: return QStringLiteral("timeout");
    case HttpError::Kind::BadCertificate: return QStringLiteral("bad certificate");
    case HttpError::Kind::RedirectLimit: return QStringLiteral("redirect limit");
    case HttpError::Kind::UnsafeRedirect: return QStringLiteral("unsafe redirect");
    case HttpError::Kind::Cancel: return QStringLiteral("cancel");
    case HttpError::Kind::Decode: return QStringLiteral("decode");
    case HttpError::Kind::BadRequest: return QStringLiteral("bad request");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("unknown");
}

// Members initialise in the order the class declares them; text_ is last there and reads kind_ and
// message_, since the message parameter has been moved from by then.
HttpError::HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, QString message)
    : kind_(kind),
      request_(std::move(request)),
      response_(std::move(response)),
      message_(std::move(message)),
      text_((QStringLiteral("HttpError [") + httpErrorKindName(kind_) + QStringLiteral("]: ") + message_).toStdString())
{
}

}  // namespace kestrune
