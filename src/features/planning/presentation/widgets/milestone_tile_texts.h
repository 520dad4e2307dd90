#pragma once
// The texts and colour choices of the milestone progress tile and ring, worked out from a
// milestone at the current time. Colours are theme role names ("error", "onSurfaceVariant",
// "caution").

#include "features/planning/domain/milestone.h"

#include <QString>

namespace kestrune::milestone_tile {

inline constexpr const char* caution = "caution";
inline constexpr const char* positive = "positive";
inline constexpr const char* muted = "onSurfaceVariant";

// The milestone's title as cards, headers and lists show it: on one line, or "#" and the issue
// number when the title shows nothing.
QString shownTitle(const MilestoneEntity& milestone);

// The integer part of progress x 100 and "%": 0.999 -> "99%". Not-a-number reads "0%".
QString ringLabel(double progress);
// primary, positive or error by the milestone's state.
QString ringColor(MilestoneState state);

enum class Alert { none, critical, warning };
Alert alertOf(const MilestoneEntity& milestone);
// The banner's text: the first error risk's title, else the first warning's, else how many days
// the commit date is past, else "At risk".
QString riskSummary(const MilestoneEntity& milestone);

// A date as milestone cards and headers show it, in local time: "3/7/2026".
QString shortDate(const QDateTime& instant);

struct DateInfo {
    QString text;
    QString color;
    // "3/7/2026", empty without a commit date.
    QString commitDate;
};
DateInfo dateInfo(const MilestoneEntity& milestone);

// What a screen reader says of the tile, the date line given: "Payments hardening, at risk, 35 %
// complete, 3 days left".
QString summary(const MilestoneEntity& milestone, const QString& dateText);

// "Must: 3/8".
QString mustText(const MilestoneEntity& milestone);
// "13/21 pts", empty without Must points.
QString pointsText(const MilestoneEntity& milestone);

struct ScopeBadge {
    bool shown = false;
    QString text;
    // The status of its colours: "caution", "mildCaution" or "info".
    QString palette;
};
ScopeBadge creepBadge(const MilestoneEntity& milestone);
ScopeBadge reductionBadge(const MilestoneEntity& milestone);
// The theme roles of a badge palette's text and fill ("cautionText", "cautionBadge"); a palette
// other than the three reads as caution.
QString badgeForeground(const QString& palette);
QString badgeBackground(const QString& palette);

}  // namespace kestrune::milestone_tile
