/*
 * Turns times, scores, counts and enum values into the words, icon names, colour names and numbers
 * that the repository screen shows. The functions keep no state, and those that depend on the
 * current time take it as an argument. The time texts share one scheme: elapsed milliseconds are
 * divided down to whole units and the first matching limit decides the wording, so the order of
 * the tests matters. The activity strip's functions fit together: stripDays gives the days,
 * commitsOn their counts, and maxDayCount the scale for cellOpacity.
 */
#include "features/repository/presentation/repository_detail_texts.h"

#include <algorithm>
#include <cmath>

namespace kestrune::repository {

namespace {

constexpr qint64 msPerMinute = 60'000;
constexpr qint64 msPerHour = 3'600'000;
constexpr qint64 msPerDay = 86'400'000;

// Positive when `time` lies before `now`. The divisions in the callers drop the remainder, so 119
// seconds count as 1 minute.
qint64 elapsedMs(const QDateTime& time, const QDateTime& now)
{
    return time.msecsTo(now);
}

}  // namespace

QString formatDate(const QDateTime& time, const QDateTime& now)
{
    // These are elapsed spans of 24 hours, not calendar days: a sync at 23:00 still reads "today"
    // at 08:00 the next morning, and one 47 hours old reads "yesterday".
    const qint64 days = elapsedMs(time, now) / msPerDay;
    if (days == 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return QString::number(days) + " days ago";
    // From 7 days on the local date is shown, so the same instant can give a different date in
    // another time zone.
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString levelMessage(double overallScore)
{
    if (overallScore >= 0.7)
        return QStringLiteral("This repository is in good health with active development and low risk.");
    if (overallScore >= 0.4)
        return QStringLiteral("This repository has some areas that could use attention.");
    return QStringLiteral("This repository may need immediate attention. Review the issues below.");
}

QString formatCalculatedAgo(const QDateTime& time, const QDateTime& now)
{
    const qint64 ms = elapsedMs(time, now);
    const qint64 minutes = ms / msPerMinute;
    // Also catches a time slightly ahead of `now`, whose minutes are zero or negative.
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QString::number(minutes) + "m ago";
    const qint64 hours = ms / msPerHour;
    if (hours < 24)
        return QString::number(hours) + "h ago";
    return QString::number(ms / msPerDay) + "d ago";
}

QString formatRelativeTime(const QDateTime& time, const QDateTime& now)
{
    const qint64 ms = elapsedMs(time, now);
    const qint64 minutes = ms / msPerMinute;
    // Unlike formatCalculatedAgo there is no wording for less than a minute: 20 seconds give "0m
    // ago".
    if (minutes < 60)
        return QString::number(minutes) + "m ago";
    const qint64 hours = ms / msPerHour;
    if (hours < 24)
        return QString::number(hours) + "h ago";
    const qint64 days = ms / msPerDay;
    if (days < 7)
        return QString::number(days) + "d ago";
    // Months are tested before the weeks below, which therefore only see 7 to 29 days: 29 days
    // give "4w ago", 30 give "1mo ago" and 65 give "2mo ago". A month is a flat 30 days here.
    if (days >= 30)
        return QString::number(days / 30) + "mo ago";
    return QString::number(days / 7) + "w ago";
}

QString shortDate(const QDate& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An invalid date has month 0, which would index the table at -1.
    if (!date.isValid())
        return QString();
    return QString::fromLatin1(months[date.month() - 1]) + " " + QString::number(date.day());
}

QString dimensionDescription(HealthDimension dimension)
{
    switch (dimension) {
    case HealthDimension::activity: return QStringLiteral("Commit frequency and recency");
    case HealthDimension::risk: return QStringLiteral("Stale branches, PR backlog");
    case HealthDimension::structure: return QStringLiteral("Documentation and organization");
    case HealthDimension::ownership: return QStringLiteral("Contributor distribution");
    }
    // Reached only by a value that none of the cases above names.
    return QString();
}

QString dimensionIcon(HealthDimension dimension)
{
    switch (dimension) {
    case HealthDimension::activity: return QStringLiteral("timeline");
    case HealthDimension::risk: return QStringLiteral("warningAmber");
    case HealthDimension::structure: return QStringLiteral("folderOpen");
    case HealthDimension::ownership: return QStringLiteral("peopleOutline");
    }
    return QString();
}

QList<QDate> stripDays(const QDateTime& now)
{
    // Calendar days, not steps of 24 hours: a day on which the clocks change is still one day.
    const QDate today = now.toLocalTime().date();
    QList<QDate> days;
    // i = 0 gives the day 29 days back and i = 29 gives today, so today is one of the 30.
    for (int i = 0; i < 30; ++i)
        days.append(today.addDays(i - 29));
    return days;
}

int commitsOn(const ActivitySummary& summary, const QDate& day)
{
    const QDateTime midnight = day.startOfDay();
    // A key counts only if it is the start of that local day, as activitySummaryOf builds its
    // keys; an entry at any other time of the day is not found.
    for (const auto& [key, count] : summary.commitsByDay())
        if (key.toLocalTime().date() == day && key.toMSecsSinceEpoch() == midnight.toMSecsSinceEpoch())
            return count;
    return 0;
}

int maxDayCount(const ActivitySummary& summary)
{
    // Starting at 1 keeps the result usable as a divisor when the summary has no days.
    int most = 1;
    for (const auto& [key, count] : summary.commitsByDay())
        most = std::max(most, count);
    return most;
}

double cellOpacity(int count, int maxCount)
{
    if (count < 1)
        return 0.0;
    // The 0.2 floor keeps a day with a single commit apart from an empty one. With a maximum of 4,
    // 3 commits give 0.2 + 0.6 = 0.8 and 4 give 1.0.
    return 0.2 + 0.8 * static_cast<double>(count) / static_cast<double>(std::max(1, maxCount));
}

int segmentWeight(double percentage)
{
    // NaN and infinity must be caught before the cast to int, which is undefined for them.
    if (!std::isfinite(percentage))
        return 1;
    // One decimal of the percentage survives: 42.56 becomes 426. A share of 0.04 rounds to 0 and
    // is raised to 1, so that a tiny contributor still gets a segment.
    const double weight = std::round(percentage * 10.0);
    if (weight < 1.0)
        return 1;
    if (weight > 1000.0)
        return 1000;
    return static_cast<int>(weight);
}

QString percentageText(double percentage)
{
    return QString::number(percentage, 'f', 1) + "%";
}

BusFactorVerdict busFactorVerdict(int busFactor)
{
    // busFactorOf gives 0 exactly when the distribution is empty, hence the wording about missing
    // data rather than risk.
    if (busFactor <= 0)
        return {QStringLiteral("No contributor data"), QStringLiteral("outline"), QStringLiteral("group")};
    if (busFactor == 1)
        return {QStringLiteral("High risk: Single point of failure"), QStringLiteral("error"),
                QStringLiteral("warning")};
    if (busFactor == 2)
        return {QStringLiteral("Medium risk: Limited knowledge distribution"), QStringLiteral("caution"),
                QStringLiteral("group")};
    return {QStringLiteral("Good: Healthy contributor distribution"), QStringLiteral("positive"),
            QStringLiteral("group")};
}

}  // namespace kestrune::repository
