#include "features/planning/domain/working_days.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace kestrune::working_days {
namespace {

// Keeps every jump far inside qint64 milliseconds; leaving the date-time range shows up as an
// invalid QDateTime instead of an overflow.
constexpr qint64 kMaxJumpDays = (std::numeric_limits<qint64>::max() / 4) / kDayMs;
// Past this year the zone's offset changes are not looked up: each one costs microseconds, and a
// commit date written as 9999-12-31 would otherwise cost a third of a second per call. Out there a
// stretch is counted as if the offset stayed put, which can only move a day reached from close to
// midnight.
constexpr int kFirstTrackedYear = 1;
constexpr int kLastTrackedYear = 2500;

// Walking day by day costs a time-zone conversion per day, far too slow for a commit date that is
// centuries away. Between two offset changes of the zone, though, every 24-hour step lands exactly
// one calendar day further, so such a stretch is counted with calendar arithmetic and only the
// step across an offset change is taken for real.

// Number of 24-hour steps, at most `wanted`, that can be taken from `t` in `direction` (+1 or -1)
// while every instant passed keeps t's offset from UTC.
qint64 steadySteps(const QDateTime& t, int direction, qint64 wanted)
{
    wanted = std::min(wanted, kMaxJumpDays);
    if (wanted <= 0)
        return 0;
    const int year = t.date().year();
    const bool tracked = year >= kFirstTrackedYear && year <= kLastTrackedYear;
    const QTimeZone zone = t.timeZone();
    if (!tracked || !zone.isValid() || !zone.hasTransitions())
        return wanted;

    const qint64 at = t.toMSecsSinceEpoch();
    qint64 steps = wanted;
    if (direction > 0) {
        // Qt answers "no transition" when asked exactly at some transition instants; ask again
        // just after.
        QTimeZone::OffsetData next = zone.nextTransition(t);
        if (!next.atUtc.isValid())
            next = zone.nextTransition(t.addMSecs(1));
        if (next.atUtc.isValid()) {
            const qint64 gap = next.atUtc.toMSecsSinceEpoch() - at;
            steps = gap > 0 ? std::min(steps, (gap - 1) / kDayMs) : 0;
        }
    } else {
        // The latest change at or before t: every instant from it up to t shares t's offset.
        const QTimeZone::OffsetData previous = zone.previousTransition(t.addMSecs(1));
        if (previous.atUtc.isValid()) {
            const qint64 gap = at - previous.atUtc.toMSecsSinceEpoch();
            steps = gap >= 0 ? std::min(steps, gap / kDayMs) : 0;
        }
    }
    if (steps <= 0)
        return 0;
    // A cheap cross-check of the zone data against the date-time conversion itself.
    const QDateTime landing = t.addMSecs(direction * steps * kDayMs);
    if (!landing.isValid() || landing.offsetFromUtc() != t.offsetFromUtc())
        return 0;
    return steps;
}

bool isWorkingWeekday(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 5;
}

// Weekday reached from `dayOfWeek` (1 Monday .. 7 Sunday) after `days` calendar days in
// `direction`.
int weekdayAfter(int dayOfWeek, qint64 days, int direction)
{
    const qint64 shifted = (dayOfWeek - 1 + direction * (days % 7)) % 7;
    return static_cast<int>((shifted + 7) % 7) + 1;
}

// Working days among the `days` calendar days after (or before) a day of weekday `dayOfWeek`.
qint64 workingDaysWithin(int dayOfWeek, qint64 days, int direction)
{
    qint64 count = days / 7 * 5;
    for (qint64 i = 1; i <= days % 7; ++i)
        count += isWorkingWeekday(weekdayAfter(dayOfWeek, i, direction)) ? 1 : 0;
    return count;
}

// Calendar days from a day of weekday `dayOfWeek` until the `n`-th working day after (or before)
// it, n at least 1. Beyond any single jump the answer is held at the qint64 limit.
qint64 daysToWorkingDay(int dayOfWeek, qint64 n, int direction)
{
    if ((n - 1) / 5 > kMaxJumpDays / 7)
        return std::numeric_limits<qint64>::max();
    qint64 days = (n - 1) / 5 * 7;
    qint64 left = (n - 1) % 5 + 1;
    while (left > 0) {
        ++days;
        if (isWorkingWeekday(weekdayAfter(dayOfWeek, days, direction)))
            --left;
    }
    return days;
}

// Milliseconds from a to b, saturated instead of overflowing.
qint64 msecsBetween(const QDateTime& a, const QDateTime& b)
{
    qint64 diff = 0;
    if (__builtin_sub_overflow(b.toMSecsSinceEpoch(), a.toMSecsSinceEpoch(), &diff))
        return b > a ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return diff;
}

QDateTime stepWeekdays(const QDateTime& date, qint64 n, int direction)
{
    if (n <= 0 || !date.isValid())
        return date;
    QDateTime t = date;
    qint64 left = n;
    while (left > 0) {
        const int dayOfWeek = t.date().dayOfWeek();
        const qint64 needed = daysToWorkingDay(dayOfWeek, left, direction);
        const qint64 steady = steadySteps(t, direction, needed);
        if (steady == needed)
            return t.addMSecs(direction * needed * kDayMs);
        if (steady > 0) {
            left -= workingDaysWithin(dayOfWeek, steady, direction);
            t = t.addMSecs(direction * steady * kDayMs);
        }
        // The stretch ended before an offset change: the next step crosses it, for real.
        if (left > 0 && t.isValid()) {
            t = t.addMSecs(direction * kDayMs);
            if (t.isValid() && isWorkingDay(t))
                --left;
        }
        if (!t.isValid())
            return QDateTime();
    }
    return t;
}

}  // namespace

bool isWorkingDay(const QDateTime& instant)
{
    return isWorkingWeekday(instant.date().dayOfWeek());
}

qint64 countWeekdays(const QDateTime& start, const QDateTime& end)
{
    if (!start.isValid() || !end.isValid() || !(start < end))
        return 0;
    // `t` is the latest visit, already counted; further visits t + k days while before end.
    QDateTime t = start;
    qint64 count = isWorkingDay(start) ? 1 : 0;
    while (true) {
        const qint64 further = (msecsBetween(t, end) - 1) / kDayMs;
        if (further <= 0)
            break;
        const qint64 steady = steadySteps(t, +1, further);
        if (steady > 0) {
            count += workingDaysWithin(t.date().dayOfWeek(), steady, +1);
            t = t.addMSecs(steady * kDayMs);
            if (steady == further)
                break;
        }
        // The stretch ended before an offset change: the next step crosses it, for real.
        t = t.addMSecs(kDayMs);
        if (!t.isValid() || !(t < end))
            break;
        count += isWorkingDay(t) ? 1 : 0;
    }
    return count;
}

QDateTime addWeekdays(const QDateTime& date, qint64 n)
{
    return stepWeekdays(date, n, +1);
}

QDateTime subtractWeekdays(const QDateTime& date, qint64 n)
{
    return stepWeekdays(date, n, -1);
}

qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return msecsBetween(from, to) / kDayMs;
}

}  // namespace kestrune::working_days
