#pragma once
// The small rules of the issue picker: reading a typed points text, keeping a points field in step
// with its row, the section counts and the issue search.

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace kestrune {

// Blanks around ignored, one leading sign, decimal or "0x" hexadecimal; none for any other text
// and for values beyond 64 bits.
std::optional<qint64> parsePointsText(const QString& text);

// The text a row's points field shows after its issue's points went from `before` to `after`:
// unchanged points keep what is typed; otherwise the new points in decimal (empty for none),
// unless the field already reads exactly that.
QString resyncPointsText(const QString& current, std::optional<qint64> before, std::optional<qint64> after);

// "0 issues", "1 issue", "2 issues".
QString issueCountText(qsizetype count);

// The issues (GitHub issue objects) whose lower-cased title contains the lower-cased search, or
// whose number in decimal does; all of them for an empty search; in the order given.
std::vector<nlohmann::ordered_json> filteredIssues(const std::vector<nlohmann::ordered_json>& issues,
                                                   const QString& search);

// What a row of the issue selector shows for an issue: its title on one line, or "#" and its
// number when the title has nothing to show.
QString issueRowTitle(const QString& title, qint64 number);

// "number" and "title" of a GitHub issue object; 0 and empty when absent or of another type.
qint64 issueNumberOf(const nlohmann::ordered_json& issue);
QString issueTitleOf(const nlohmann::ordered_json& issue);

}  // namespace kestrune
