/*
 * Keeps two dates for a calendar dialog, the month on show and the day picked, and signals when
 * either changes. Paging alters only the month and choose only the day, while the keyboard moves
 * go through chooseStart and then moveTo, which can alter both. The month is held as its first
 * day, so months compare as plain dates. accept and cancel share one flag, so the picker finishes
 * once.
 */
#include "platform/ui/date_picker.h"

#include "platform/base/clock.h"

#include <algorithm>

namespace kestrune::ui {

namespace {

QDate monthOf(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

QDate pickerStartMonth(const QDate& initial, const QDate& first, const QDate& last)
{
    QDate day = initial.isValid() ? initial : first;
    if (day < first)
        day = first;
    if (day > last)
        day = last;
    return monthOf(day);
}

DatePicker::DatePicker(QString helpText, QDate first, QDate last, QDate initial, Accepted onAccepted, QObject* parent)
    : QObject(parent),
      helpText_(std::move(helpText)),
      first_(first),
      last_(last),
      shown_(pickerStartMonth(initial, first, last)),
      chosen_(initial.isValid() && initial >= first && initial <= last ? initial : QDate()),
      today_(clock::now().date()),
      onAccepted_(std::move(onAccepted))
{
}

QString DatePicker::monthTitle() const
{
    return english().toString(shown_, QStringLiteral("MMMM yyyy"));
}

bool DatePicker::canGoBack() const
{
    return shown_ > monthOf(first_);
}

bool DatePicker::canGoForward() const
{
    return shown_ < monthOf(last_);
}

QString DatePicker::chosenText() const
{
    return chosen_.isValid() ? english().toString(chosen_, QStringLiteral("ddd, MMM d"))
                             : QStringLiteral("Select date");
}

void DatePicker::previousMonth()
{
    if (!canGoBack())
        return;
    shown_ = shown_.addMonths(-1);
    emit shownChanged();
}

void DatePicker::nextMonth()
{
    if (!canGoForward())
        return;
    shown_ = shown_.addMonths(1);
    emit shownChanged();
}

bool DatePicker::isSelectable(int year, int month, int day) const
{
    const QDate date(year, month, day);
    return date.isValid() && date >= first_ && date <= last_;
}

bool DatePicker::isChosen(int year, int month, int day) const
{
    return chosen_.isValid() && chosen_ == QDate(year, month, day);
}

bool DatePicker::isToday(int year, int month, int day) const
{
    // Read once at construction, so the mark stays put if midnight passes while the picker is
    // open.
    return today_ == QDate(year, month, day);
}

void DatePicker::choose(int year, int month, int day)
{
    if (!isSelectable(year, month, day))
        return;
    chosen_ = QDate(year, month, day);
    emit chosenChanged();
}

bool DatePicker::chooseStart()
{
    if (chosen_.isValid())
        return false;
    QDate start = today_;
    // With today 15 May, June shown and a range from 10 June, the start is 10 June.
    if (start < first_ || start > last_ || monthOf(start) != shown_)
        start = std::max(shown_, first_);
    moveTo(start);
    return true;
}

void DatePicker::moveTo(QDate date)
{
    // std::clamp needs its bounds in order, so an empty range stops here.
    if (!date.isValid() || first_ > last_)
        return;
    date = std::clamp(date, first_, last_);
    if (date != chosen_) {
        chosen_ = date;
        emit chosenChanged();
    }
    // Checked even when the day is unchanged: a move stopped at an end still brings back a month
    // paged away from.
    if (monthOf(date) != shown_) {
        shown_ = monthOf(date);
        emit shownChanged();
    }
}

void DatePicker::moveDays(int days)
{
    if (!chooseStart())
        moveTo(chosen_.addDays(days));
}

void DatePicker::moveMonths(int months)
{
    // 31 January goes to the end of February, then to that same day number in March, since the 31
    // is not remembered.
    if (!chooseStart())
        moveTo(chosen_.addMonths(months));
}

void DatePicker::moveToWeekStart()
{
    // Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0, so Wednesday goes back 3
    // days.
    if (!chooseStart())
        moveTo(chosen_.addDays(-(chosen_.dayOfWeek() % 7)));
}

void DatePicker::moveToWeekEnd()
{
    if (!chooseStart())
        moveTo(chosen_.addDays(6 - chosen_.dayOfWeek() % 7));
}

void DatePicker::accept()
{
    if (done_ || !chosen_.isValid())
        return;
    // Set before the callback, so a call back into accept or cancel from there does nothing.
    done_ = true;
    if (onAccepted_)
        onAccepted_(chosen_);
    emit finished();
}

void DatePicker::cancel()
{
    if (done_)
        return;
    done_ = true;
    emit finished();
}

}  // namespace kestrune::ui
