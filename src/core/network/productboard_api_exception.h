#pragma once
// The error of the Productboard client: an answer it does not accept, or a call it cannot make.
// Its text form is "ProductboardApiException: " followed by the message. A refused answer also
// keeps its status and what was asked for, so that the screens can say it in plain words.

#include <QString>

#include <optional>
#include <stdexcept>

namespace kestrune {

class ProductboardApiException : public std::runtime_error {
public:
    // What the refused request asked for.
    enum class Request { other, fetchFeatures, fetchFeature, fetchStatuses, createSubFeature, updateFeature };

    // A call that could not be made: no status.
    explicit ProductboardApiException(QString message);
    // An answer with a status the call does not accept.
    ProductboardApiException(QString message, Request request, int status);

    const QString& message() const { return message_; }
    Request request() const { return request_; }
    const std::optional<int>& status() const { return status_; }
    // "ProductboardApiException: <message>", the same text as what().
    QString toString() const;

private:
    QString message_;
    Request request_ = Request::other;
    std::optional<int> status_;
};

}  // namespace kestrune
