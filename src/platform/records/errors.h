#pragma once
// Failures of reading a record or an enumeration value from outside data (JSON, stored text).

#include <QString>

#include <stdexcept>

namespace kestrune {

// A required JSON key is missing, or a key holds a value of the wrong type.
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A value has the right type but is not one of the allowed values (an unknown enumeration name).
class ArgumentError : public std::runtime_error {
public:
    explicit ArgumentError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace kestrune
