#pragma once
// A present-or-absent value. Companions use it per column (absent: the column is left out of the
// write) and copy-with uses it per field (absent: keep the current value). For a nullable field
// T is std::optional<U>, so "present and null" differs from "absent".

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace kestrune {

template <typename T>
class Value {
public:
    Value() = default;
    Value(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose, reads like a field
    // Anything that converts to T in one step, so that `.field = std::nullopt`, a text literal or an
    // enumerator can be given directly (two user-defined conversions would otherwise be needed).
    // clang-format 14 takes requires-expressions and clauses apart: these keep their own layout.
    // clang-format off
    template <typename U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && !std::is_same_v<std::remove_cvref_t<U>, T>
                 && std::is_convertible_v<U &&, T>)
    Value(U&& value) : value_(std::in_place, std::forward<U>(value))  // NOLINT: implicit on purpose
    // clang-format on
    {
    }
    static Value absent() { return Value(); }

    bool present() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    // The value moved out of an expiring slot (a batch hands its companions' values on).
    T&& value() && { return std::move(*value_); }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    friend bool operator==(const Value& a, const Value& b) { return a.value_ == b.value_; }

private:
    std::optional<T> value_;
};

}  // namespace kestrune
