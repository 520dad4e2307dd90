#pragma once
// The texts and small decisions of the repository screen, its activity card and its ownership
// card, as free functions over explicit "now" values so each can be checked on its own.

#include "features/repository/domain/activity_summary.h"
#include "features/repository/domain/contributor_distribution.h"
#include "features/scoring/domain/health_dimensions.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kestrune::repository {

// The header's date of the last sync: "today", "yesterday", "<n> days ago" below a week, else
// month/day/year without leading zeros.
QString formatDate(const QDateTime& time, const QDateTime& now);
// The verdict under the overall score (good at 0.7, medium at 0.4, else poor).
QString levelMessage(double overallScore);
// "just now", "<m>m ago", "<h>h ago", "<d>d ago" (the overall card's "Last calculated: ").
QString formatCalculatedAgo(const QDateTime& time, const QDateTime& now);
// The activity card's "<m>m ago", "<h>h ago", "<d>d ago", "<w>w ago", "<n>mo ago".
QString formatRelativeTime(const QDateTime& time, const QDateTime& now);
// "Mar 7".
QString shortDate(const QDate& date);

QString dimensionDescription(HealthDimension dimension);
// The dimension's glyph by its name in the QML singleton Icons.
QString dimensionIcon(HealthDimension dimension);

// The 30 calendar days of the activity strip, oldest first, ending with now's local date.
QList<QDate> stripDays(const QDateTime& now);
// The commits of a day of the summary, 0 when it has none.
int commitsOn(const ActivitySummary& summary, const QDate& day);
// The largest day count, at least 1.
int maxDayCount(const ActivitySummary& summary);
// The opacity of a cell of `count` commits: 0 (the empty colour) below 1, else 0.2 + 0.8 x
// count / max.
double cellOpacity(int count, int maxCount);

// A stacked bar segment's weight: round(percentage x 10), held within 1 to 1000.
int segmentWeight(double percentage);
// One decimal and "%" ("42.5%").
QString percentageText(double percentage);

struct BusFactorVerdict {
    QString tooltip;
    // "outline", "error", "caution" or "positive".
    QString colour;
    // "warning" or "group".
    QString icon;
};
BusFactorVerdict busFactorVerdict(int busFactor);

}  // namespace kestrune::repository
