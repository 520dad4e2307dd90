#pragma once
// The milestone issue body as the create and edit dialogs write it, and the date texts they show.
// What a user typed is written so that the milestone parser reads it back as the same fields and
// never as structure: one line per field, no marker text of its own.

#include "features/planning/presentation/dialogs/selected_issue.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kestrune {

struct MilestoneBodyFields {
    QString description{};  // as typed; the create dialog has none
    // The description is the issue's own, left as it was: written as it stands, every character
    // kept. It must hold no line feed.
    bool descriptionAsIs = false;
    std::optional<QDate> startDate{};
    std::optional<QDate> commitDate{};
    std::optional<QDate> targetDate{};
    QString owner{};  // as typed
    QList<SelectedIssue> must{};
    QList<SelectedIssue> stretch{};
    // Productboard link markers carried over from the issue's current body.
    std::optional<QString> pbFeatureId{};
    std::optional<QString> pbParentId{};
};

// Every line ends with a line feed; no carriage returns.
QString buildMilestoneBody(const MilestoneBodyFields& fields);

// The owner as stored and written after "Owner: @": trimmed, on one line, without leading "@",
// with no comment opener (the parser would read a link marker in it).
QString normalizedOwner(const QString& typed);
// The description as stored and written: trimmed, its lines joined with single spaces, with no
// comment opener.
QString normalizedDescription(const QString& typed);

// "Mar 5, 2026", English whatever the locale.
QString formatDate(const QDate& date);
// "2026-03-05"; empty for a date whose year four digits cannot write (before 1 or after 9999),
// which the body then leaves out.
QString formatDateForBody(const QDate& date);

}  // namespace kestrune
