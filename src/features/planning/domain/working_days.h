#pragma once
// Working-day arithmetic for planning: Monday to Friday, no holiday calendar, walked in steps of
// exactly 24 hours from a start instant in that instant's own zone. Across a daylight-saving change
// a step therefore lands an hour earlier or later on the wall clock, and the day it lands on is the
// one that counts.

#include <QDateTime>
#include <QtGlobal>

namespace kestrune::working_days {

inline constexpr qint64 kDayMs = 86'400'000;

// True when the calendar day of `instant` (in its own zone) is Monday to Friday.
bool isWorkingDay(const QDateTime& instant);

// Visits start, start + 24 h, start + 48 h, ... while before `end` and counts the visits that fall
// on a working day. 0 when `start` is not before `end` (or either is invalid).
qint64 countWeekdays(const QDateTime& start, const QDateTime& end);

// Steps 24 hours at a time forward (add) or backward (subtract) until `n` working days have been
// reached; the result is the last day reached. With `n` 0 or less the result is `date` itself.
// The result is invalid when the walk leaves the range a date-time can hold.
QDateTime addWeekdays(const QDateTime& date, qint64 n);
QDateTime subtractWeekdays(const QDateTime& date, qint64 n);

// The length of (to - from) in whole days of 24 hours, truncated toward zero; 0 when either is
// invalid.
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to);

}  // namespace kestrune::working_days
