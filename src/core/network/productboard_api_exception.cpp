/*
 * Builds the prefixed text in one helper, so that what() and toString() agree for both
 * constructors.
 */
#include "core/network/productboard_api_exception.h"

namespace kestrune {

namespace {
QString textForm(const QString& message)
{
    return QStringLiteral("ProductboardApiException: ") + message;
}
}  // namespace

// The base is initialised first, so textForm reads the message before it is moved into message_.
ProductboardApiException::ProductboardApiException(QString message)
    : std::runtime_error(textForm(message).toStdString()), message_(std::move(message))
{
}

ProductboardApiException::ProductboardApiException(QString message, Request request, int status)
    : std::runtime_error(textForm(message).toStdString()),
      message_(std::move(message)),
      request_(request),
      status_(status)
{
}

QString ProductboardApiException::toString() const
{
    return textForm(message_);
}

}  // namespace kestrune
