#pragma once
// The texts and small decisions of the capacity settings screen, as free functions so each can be
// checked on its own: counts with their plurals, member lines, percentages and the "owner/repo"
// input of the workstream dialog.

#include "features/planning/domain/contributor_info.h"
#include "features/planning/domain/team_member.h"
#include "features/planning/domain/workstream.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>

namespace kestrune::capacity {

// "<n> team member" with an "s" unless n is exactly 1.
QString teamCountText(qsizetype count);
// The display name on one line, or the login when it has none to show ("Unknown author" when
// neither has).
QString memberTitle(const TeamMemberEntity& member);
// The first character of the title, upper-cased; empty for an empty title.
QString memberInitial(const TeamMemberEntity& member);
// "@" + login + " - " + the FTE percentage + "% FTE", on one line, the login isolated in its own
// direction; the percentage alone when there is no login to show.
QString memberSubtitle(const TeamMemberEntity& member);
// value x 100 to the nearest whole number, halves away from zero (0 for a value out of range).
qint64 percentOf(double value);
// percentOf(value) followed by "%".
QString percentText(double value);
// "Remove <title> from the team?", the title isolated in its own direction.
QString deleteMemberText(const TeamMemberEntity& member);

// The trimmed input split at every "/": the owner and the name when that gives exactly two pieces
// and neither is empty; nothing otherwise (the dialog then stays open).
std::optional<std::pair<QString, QString>> splitRepositoryInput(const QString& input);

QString workstreamLabel(WorkstreamType workstream);
// The name of the workstream's glyph in the QML singleton Icons.
QString workstreamIcon(WorkstreamType workstream);
QColor workstreamColor(WorkstreamType workstream);

// "Found <n> contributor(s) from issue activity:"
QString contributorsFoundText(qsizetype count);
// "Add <k> Member(s)"
QString addMembersText(qsizetype count);
// "Added <n> team member(s)"
QString addedMembersText(qsizetype count);
// "<c> commits, <m> comments, <r> reviews" (always the plural forms).
QString activityCountsText(const ContributorInfo& contributor);
QString confidenceText(FteConfidence confidence);
// The badge's background and text colours in the light or the dark theme.
QColor confidenceBackground(FteConfidence confidence, bool dark);
QColor confidenceForeground(FteConfidence confidence, bool dark);

}  // namespace kestrune::capacity
