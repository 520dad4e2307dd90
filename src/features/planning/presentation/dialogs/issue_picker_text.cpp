/*
 * Holds stateless helpers for picking issues: reading typed points, keeping a points field in step
 * with its value, and reading and filtering GitHub issues. Unusable input gives a fallback value:
 * nullopt for points, 0 for a number, an empty string for a title.
 */
#include "features/planning/presentation/dialogs/issue_picker_text.h"

#include "platform/base/single_line.h"

#include <charconv>
#include <limits>
#include <string>

namespace kestrune {

// Takes an optional sign and decimal or 0x digits, with blanks around them: " -0x10 " gives -16,
// while "1.5", "+-3" and a bare "0x" give nullopt.
std::optional<qint64> parsePointsText(const QString& text)
{
    const std::string trimmed = text.trimmed().toStdString();
    std::string_view digits(trimmed);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // from_chars takes no sign of its own here: a second sign or a blank is no integer.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        return std::nullopt;
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // Parsing stops at the first foreign character, so the end must be reached as well; a number
    // too large for the type sets the error.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr auto maxValue = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    if (!negative) {
        if (magnitude > maxValue)
            return std::nullopt;
        return static_cast<qint64>(magnitude);
    }
    if (magnitude > maxValue + 1)
        return std::nullopt;
    // The negative range reaches one further than the positive. This magnitude does not fit
    // qint64, so it cannot be cast and negated like the others.
    if (magnitude == maxValue + 1)
        return std::numeric_limits<qint64>::min();
    return -static_cast<qint64>(magnitude);
}

QString resyncPointsText(const QString& current, std::optional<qint64> before, std::optional<qint64> after)
{
    // Text being typed is replaced only when the value changed: 5 before and after keeps "05", 5
    // to 8 gives "8", and 5 to none clears the field.
    if (before == after)
        return current;
    const QString shown = after ? QString::number(*after) : QString();
    return current == shown ? current : shown;
}

QString issueCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" issue") : QStringLiteral(" issues"));
}

QString issueRowTitle(const QString& title, qint64 number)
{
    return singleLineOr(title, QStringLiteral("#") + QString::number(number));
}

qint64 issueNumberOf(const nlohmann::ordered_json& issue)
{
    const auto it = issue.find("number");
    if (it == issue.end() || !it->is_number_integer())
        return 0;
    // Read as qint64, an unsigned value above the signed maximum would turn negative, so it counts
    // as no number.
    if (it->is_number_unsigned()
        && it->get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<qint64>::max()))
        return 0;
    return it->get<qint64>();
}

QString issueTitleOf(const nlohmann::ordered_json& issue)
{
    const auto it = issue.find("title");
    if (it == issue.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::vector<nlohmann::ordered_json> filteredIssues(const std::vector<nlohmann::ordered_json>& issues,
                                                   const QString& search)
{
    const QString needle = search.toLower();
    if (needle.isEmpty())
        return issues;
    std::vector<nlohmann::ordered_json> found;
    for (const nlohmann::ordered_json& issue : issues) {
        // The number matches by any part of its digits: "12" finds 12, 112 and 120. An issue
        // without a usable number is matched as "0".
        if (issueTitleOf(issue).toLower().contains(needle) || QString::number(issueNumberOf(issue)).contains(needle))
            found.push_back(issue);
    }
    return found;
}

}  // namespace kestrune
