#pragma once
// An ordered list of HTTP header fields whose names match without regard to case, as HTTP wants;
// each name keeps the spelling it was first given with.

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune {

class HttpHeaders {
public:
    using Entry = std::pair<QString, QString>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Sets `name` to `value`, replacing an entry of the same name in place; appends otherwise.
    void set(const QString& name, QString value);
    // Sets every entry of `over` on top of this list, so `over` wins on each shared name.
    void merge(const HttpHeaders& over);
    void remove(const QString& name);

    bool contains(const QString& name) const;
    std::optional<QString> value(const QString& name) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    friend bool operator==(const HttpHeaders&, const HttpHeaders&) = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace kestrune
