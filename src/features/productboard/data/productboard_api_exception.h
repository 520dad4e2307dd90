#pragma once
// The error of the Productboard client: an answer it does not accept, or a call it cannot make.
// Its text form is "ProductboardApiException: " followed by the message.

#include <QString>

#include <stdexcept>

namespace kestrune {

class ProductboardApiException : public std::runtime_error {
public:
    explicit ProductboardApiException(QString message);

    const QString& message() const { return message_; }
    // "ProductboardApiException: <message>", the same text as what().
    QString toString() const;

private:
    QString message_;
};

}  // namespace kestrune
