#include "features/planning/data/planning_parser.h"

#include <QStringView>

#include <limits>
#include <utility>

namespace kestrune {

namespace {

enum class Section { none, must, stretch };

const QString invalidReferenceContext = QStringLiteral("Expected format: - owner/repo#123 or - repo#123 (5pts)");

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The number an ASCII digit run stands for; absent when it does not fit in 64 bits.
std::optional<qint64> decimal(QStringView digits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        const qint64 digit = c.unicode() - u'0';
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Year, month and day as a normalising calendar reads them: months beyond 12 or below 1 move into
// the neighbouring years, days beyond the month's length or below 1 into the neighbouring months.
// Years are astronomical (year 0 is 1 BC); QDate has no year 0 and counts 1 BC as -1.
QDate normalisedDate(qint64 year, qint64 month, qint64 day)
{
    const qint64 months = year * 12 + (month - 1);
    const qint64 wholeYear = floorDiv(months, 12);
    const qint64 monthOfYear = months - wholeYear * 12 + 1;
    const qint64 qtYear = wholeYear <= 0 ? wholeYear - 1 : wholeYear;
    const QDate first(static_cast<int>(qtYear), static_cast<int>(monthOfYear), 1);
    if (!first.isValid())
        return {};
    return first.addDays(day - 1);
}

// The characters of Unicode white space (those QString::trimmed takes away), inside a class:
// PCRE2's \s is ASCII only, and a no-break space after the list marker or before the points is a
// blank like any other. Written out rather than through PCRE2's Unicode mode, which would also let
// letters and digits match beyond ASCII.
const QString whiteSpaceChars =
    QStringLiteral(R"(\t\n\v\f\r \x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})");
// One character of white space.
const QString whiteSpace = QLatin1Char('[') + whiteSpaceChars + QLatin1Char(']');

QRegularExpression compiled(const QString& pattern)
{
    QRegularExpression expression(pattern);
    expression.optimize();
    return expression;
}

std::optional<QString> firstMarker(const QRegularExpression& pattern, const QString& body)
{
    const QRegularExpressionMatch match = pattern.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

ParseWarning lineWarning(ParseWarningSeverity severity, QString message, qint64 lineNumber,
                         std::optional<QString> context = std::nullopt)
{
    return ParseWarning({
        .severity = severity,
        .message = std::move(message),
        .lineNumber = lineNumber,
        .context = std::move(context),
    });
}

}  // namespace

// The issue line's unit is read without regard to case in ASCII only: PCRE2's caseless mode would
// also let the Kelvin sign stand for "k" and the long s for "s" in names and units. Digits are
// [0-9] throughout, never a Unicode digit class.
const QRegularExpression& PlanningParser::_issueRefPattern()
{
    // %1 is one character of white space.
    static const QRegularExpression pattern =
        compiled(QStringLiteral(R"(^[-*]%1*(?:([a-zA-Z0-9_.-]+)/)?([a-zA-Z0-9_.-]+)#([0-9]+))"
                                R"((?:%1*\(([0-9]+)%1*(?:[pP][tT][sS]?|[pP][oO][iI][nN][tT][sS]?)?\))?)")
                     .arg(whiteSpace));
    return pattern;
}

// \z rather than $, which would also match before a final line feed.
const QRegularExpression& PlanningParser::_ownerPattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(R"(^@([a-zA-Z0-9_-]+)\z)"));
    return pattern;
}

const QRegularExpression& PlanningParser::_datePattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})\z)"));
    return pattern;
}

const QRegularExpression& PlanningParser::_pbFeatureIdPattern()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral(R"(<!--%1*kestrune:pb_feature_id:([^%2>]+)%1*-->)").arg(whiteSpace, whiteSpaceChars));
    return pattern;
}

const QRegularExpression& PlanningParser::_pbParentIdPattern()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral(R"(<!--%1*kestrune:pb_parent_id:([^%2>]+)%1*-->)").arg(whiteSpace, whiteSpaceChars));
    return pattern;
}

ParsedMilestone PlanningParser::parseMilestone(const QString& title, const QString& body) const
{
    std::optional<QString> description;
    std::optional<QDate> startDate;
    std::optional<QDate> commitDate;
    std::optional<QDate> targetDate;
    std::optional<QString> owner;
    QList<ParsedIssueReference> must;
    QList<ParsedIssueReference> stretch;
    QList<ParseWarning> warnings;
    Section section = Section::none;

    // Lines end at line feeds only; trimming takes a CRLF body's carriage returns with it.
    qint64 lineNumber = 0;
    qsizetype start = 0;
    while (start <= body.size()) {
        qsizetype end = body.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = body.size();
        ++lineNumber;
        const QString line = QStringView(body).sliced(start, end - start).trimmed().toString();
        start = end + 1;
        if (line.isEmpty())
            continue;

        const auto rest = [&line](qsizetype prefixLength) { return line.sliced(prefixLength).trimmed(); };
        if (line.startsWith(u"## ")) {
            const QString heading = rest(3).toLower();
            if (heading == u"must" || heading == u"must have")
                section = Section::must;
            else if (heading == u"stretch")
                section = Section::stretch;
            else
                section = Section::none;
        } else if (line.startsWith(u"Description:")) {
            const QString value = rest(12);
            description = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        } else if (line.startsWith(u"Start:")) {
            startDate = _parseDate(rest(6), lineNumber, warnings);
        } else if (line.startsWith(u"Commit:")) {
            commitDate = _parseDate(rest(7), lineNumber, warnings);
        } else if (line.startsWith(u"Target:")) {
            targetDate = _parseDate(rest(7), lineNumber, warnings);
        } else if (line.startsWith(u"Owner:")) {
            owner = _parseOwner(rest(6), lineNumber, warnings);
        } else if (section != Section::none && (line.startsWith(u'-') || line.startsWith(u'*'))) {
            if (std::optional<ParsedIssueReference> reference = _parseIssueReference(line, lineNumber, warnings))
                (section == Section::must ? must : stretch).append(std::move(*reference));
        }
    }

    if (must.isEmpty()) {
        warnings.append(ParseWarning({
            .severity = ParseWarningSeverity::warning,
            .message = QStringLiteral("No issues in Must section"),
        }));
    }

    return ParsedMilestone({
        .title = title,
        .description = std::move(description),
        .startDate = startDate,
        .commitDate = commitDate,
        .targetDate = targetDate,
        .owner = std::move(owner),
        .mustReferences = std::move(must),
        .stretchReferences = std::move(stretch),
        .warnings = std::move(warnings),
        .pbFeatureId = firstMarker(_pbFeatureIdPattern(), body),
        .pbParentId = firstMarker(_pbParentIdPattern(), body),
    });
}

std::optional<ParsedIssueReference> PlanningParser::_parseIssueReference(const QString& line, qint64 lineNumber,
                                                                         QList<ParseWarning>& warnings)
{
    const QRegularExpressionMatch match = _issueRefPattern().match(line);
    if (!match.hasMatch()) {
        warnings.append(lineWarning(ParseWarningSeverity::warning,
                                    QStringLiteral("Invalid issue reference format: ") + quoted(line), lineNumber,
                                    invalidReferenceContext));
        return std::nullopt;
    }
    if (match.capturedLength(1) == 0) {
        warnings.append(lineWarning(ParseWarningSeverity::warning,
                                    QStringLiteral("Issue reference missing owner: ") + quoted(line), lineNumber,
                                    QStringLiteral("Use format: owner/repo#123")));
        return std::nullopt;
    }
    // An issue number beyond 64 bits names no issue: the line is rejected like any malformed one.
    const std::optional<qint64> number = decimal(match.capturedView(3));
    if (!number) {
        warnings.append(lineWarning(ParseWarningSeverity::warning,
                                    QStringLiteral("Invalid issue reference format: ") + quoted(line), lineNumber,
                                    invalidReferenceContext));
        return std::nullopt;
    }
    std::optional<qint64> points;
    if (match.capturedLength(4) > 0)
        points = decimal(match.capturedView(4));
    return ParsedIssueReference({
        .owner = match.captured(1),
        .repo = match.captured(2),
        .issueNumber = *number,
        .storyPoints = points,
    });
}

std::optional<QString> PlanningParser::_parseOwner(const QString& value, qint64 lineNumber,
                                                   QList<ParseWarning>& warnings)
{
    const QRegularExpressionMatch match = _ownerPattern().match(value);
    if (match.hasMatch())
        return match.captured(1);
    if (!value.isEmpty() && !value.contains(QLatin1Char(' '))) {
        warnings.append(lineWarning(ParseWarningSeverity::info,
                                    QStringLiteral("Owner normalized: added @ prefix to ") + quoted(value),
                                    lineNumber));
        return value;
    }
    warnings.append(
        lineWarning(ParseWarningSeverity::warning,
                    QStringLiteral("Invalid owner format: ") + quoted(value) + QStringLiteral(" (expected @username)"),
                    lineNumber));
    return std::nullopt;
}

std::optional<QDate> PlanningParser::_parseDate(const QString& value, qint64 lineNumber, QList<ParseWarning>& warnings)
{
    const QRegularExpressionMatch match = _datePattern().match(value);
    if (!match.hasMatch()) {
        warnings.append(lineWarning(ParseWarningSeverity::error,
                                    QStringLiteral("Invalid date format: ") + quoted(value)
                                        + QStringLiteral(" (expected YYYY-MM-DD)"),
                                    lineNumber));
        return std::nullopt;
    }
    // Four and two digits always fit. After rolling over, the year must still be one that four
    // digits write (1 to 9999): "9999-12-32" and "0000-01-01" name no date the format can hold.
    const QDate date = normalisedDate(*decimal(match.capturedView(1)), *decimal(match.capturedView(2)),
                                      *decimal(match.capturedView(3)));
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        warnings.append(lineWarning(ParseWarningSeverity::error, QStringLiteral("Invalid date value: ") + quoted(value),
                                    lineNumber));
        return std::nullopt;
    }
    return date;
}

}  // namespace kestrune
