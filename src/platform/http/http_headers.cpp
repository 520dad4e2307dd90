/*
 * Keeps header fields in a vector and finds them by linear scans that ignore case. Construction
 * and merging both go through set(), which keeps each name single. Lookup can therefore stop at
 * its first match.
 */
#include "platform/http/http_headers.h"

#include <algorithm>

namespace kestrune {

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries)
{
    // A name repeated in the list keeps its first place and spelling but takes the last value:
    // {"A", "1"}, {"a", "2"} leaves the one entry "A" with "2".
    for (const auto& [name, value] : entries)
        set(name, value);
}

void HttpHeaders::set(const QString& name, QString value)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return sameName(e.first, name); });
    if (it == entries_.end()) {
        entries_.emplace_back(name, std::move(value));
        return;
    }
    it->second = std::move(value);
    // A list built by set() never holds a name twice; drop any later duplicate just in case.
    entries_.erase(
        std::remove_if(std::next(it), entries_.end(), [&](const Entry& e) { return sameName(e.first, name); }),
        entries_.end());
}

void HttpHeaders::merge(const HttpHeaders& over)
{
    // Names new to this list are appended in the order `over` holds them.
    for (const auto& [name, value] : over.entries_)
        set(name, value);
}

void HttpHeaders::remove(const QString& name)
{
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return sameName(e.first, name); }),
        entries_.end());
}

bool HttpHeaders::contains(const QString& name) const
{
    return value(name).has_value();
}

std::optional<QString> HttpHeaders::value(const QString& name) const
{
    // A header present with an empty value gives an empty string, which stays distinct from the
    // nullopt of an absent one.
    for (const auto& [n, v] : entries_)
        if (sameName(n, name))
            return v;
    return std::nullopt;
}

}  // namespace kestrune
