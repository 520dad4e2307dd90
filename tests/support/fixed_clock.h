#pragma once
// Fixes the application clock at an instant for the lifetime of the object.

#include "platform/base/clock.h"

#include <QDateTime>

namespace kestrune::test {

// A day of exactly 24 hours, in milliseconds.
inline constexpr qint64 kDayMs = 86'400'000;

class FixedClock {
public:
    explicit FixedClock(QDateTime instant) : now_(std::move(instant))
    {
        clock::setSource([this] { return now_; });
    }
    ~FixedClock() { clock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(QDateTime instant) { now_ = std::move(instant); }
    void advanceSecs(qint64 secs) { now_ = now_.addSecs(secs); }
    const QDateTime& now() const { return now_; }

private:
    QDateTime now_;
};

// A local date-time in the pinned test zone.
inline QDateTime localTime(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}

}  // namespace kestrune::test
