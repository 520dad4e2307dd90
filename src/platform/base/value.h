#pragma once
// A present-or-absent value. Companions use it per column (absent: the column is left out of the
// write) and copy-with uses it per field (absent: keep the current value). For a nullable field
// T is std::optional<U>, so "present and null" differs from "absent".

#include <QString>

#include <optional>
#include <utility>

namespace kestrune {

template <typename T>
class Value {
public:
    Value() = default;
    Value(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose, reads like a field
    static Value absent() { return Value(); }

    bool present() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    friend bool operator==(const Value& a, const Value& b) { return a.value_ == b.value_; }

private:
    std::optional<T> value_;
};

}  // namespace kestrune
