#pragma once
// A plain failure raised by the application itself, with a message. Its text form, the one shown
// and logged, is "Exception: " followed by the message.

#include <QString>

#include <stdexcept>

namespace kestrune {

class AppException : public std::runtime_error {
public:
    explicit AppException(const QString& message)
        : std::runtime_error(("Exception: " + message).toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace kestrune
