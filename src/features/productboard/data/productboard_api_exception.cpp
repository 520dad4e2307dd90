/*
 * Forms the error's prefixed text in one helper, so what() and toString() agree.
 */
#include "features/productboard/data/productboard_api_exception.h"

namespace kestrune {

namespace {
QString textForm(const QString& message)
{
    return QStringLiteral("ProductboardApiException: ") + message;
}
}  // namespace

// The base is built first, so the message is read before it is moved.
ProductboardApiException::ProductboardApiException(QString message)
    : std::runtime_error(textForm(message).toStdString()), message_(std::move(message))
{
}

QString ProductboardApiException::toString() const
{
    return textForm(message_);
}

}  // namespace kestrune
