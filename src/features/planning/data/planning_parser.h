#pragma once
// Reads a milestone issue (title and body) into a ParsedMilestone: dates, owner, description, the
// Must and Stretch issue lines and the Productboard markers. Never fails on content: every problem
// in the body becomes a ParseWarning. Holds no state.

#include "features/planning/domain/parsed_milestone.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace kestrune {

class PlanningParser {
public:
    // Pass an empty body for an issue without one.
    ParsedMilestone parseMilestone(const QString& title, const QString& body) const;

private:
    // Each reads one trimmed value of line `lineNumber` and appends its warnings to `warnings`.
    static std::optional<ParsedIssueReference> _parseIssueReference(const QString& line, qint64 lineNumber,
                                                                    QList<ParseWarning>& warnings);
    static std::optional<QString> _parseOwner(const QString& value, qint64 lineNumber, QList<ParseWarning>& warnings);
    static std::optional<QDate> _parseDate(const QString& value, qint64 lineNumber, QList<ParseWarning>& warnings);

    // Compiled on first use and shared by every call.
    static const QRegularExpression& _issueRefPattern();
    static const QRegularExpression& _ownerPattern();
    static const QRegularExpression& _datePattern();
    static const QRegularExpression& _pbFeatureIdPattern();
    static const QRegularExpression& _pbParentIdPattern();
};

}  // namespace kestrune
