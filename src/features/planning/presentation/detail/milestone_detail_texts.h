#pragma once
// The texts and colour choices of the milestone detail screen's header, issue tiles and parse
// warnings, worked out from a milestone at the current time. Colours are theme role names
// ("error", "onSurfaceVariant", "mildCaution"), as for the milestone tile.

#include "features/planning/domain/milestone.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kestrune::milestone_detail {

inline constexpr const char* mildCaution = "mildCaution";

// A date row's day count and the colour of its icon, label and count: "(3d)" in error below 0,
// "(today)" in caution at 0, caution up to 7, muted above; no count and muted without days.
struct DayCount {
    QString text;
    QString color;
};
DayCount dayCount(std::optional<qint64> days);

// The predicted row, shown only when both are present and the delay is above 0.
struct PredictedRow {
    bool shown = false;
    QString dateText;
    // "+6 d"
    QString badge;
    QString color;
};
PredictedRow predictedRow(const std::optional<QDateTime>& predicted, std::optional<qint64> delay);

// A chip of the header: label, icon (a glyph's name in Icons) and the status of its colours ("info",
// "positive", "caution", "mildCaution").
struct Chip {
    bool shown = false;
    QString label;
    QString icon;
    QString palette;
    QString tooltip;
};
Chip stateChip(MilestoneState state);
Chip scopeCreepChip(const MilestoneEntity& milestone);
Chip scopeReductionChip(const MilestoneEntity& milestone);
// The theme roles of a chip family's text and fill ("infoText", "infoChip"); a family other than
// the four reads as info.
QString chipForeground(const QString& palette);
QString chipBackground(const QString& palette);

// "3/8": closed over all of the list.
QString closedOfTotal(const QList<IssueReferenceEntity>& references);

// The issue's page on GitHub, its owner and name percent-encoded; nothing when they cannot be a
// path segment.
std::optional<QUrl> issuePage(const QString& owner, const QString& repo, qint64 number);

// "2 parse warnings", "1 parse warning".
QString parseWarningsHeading(qsizetype count);

}  // namespace kestrune::milestone_detail
