/*
 * Installs a log sink for the object's lifetime and stores each record under a mutex, since lines
 * may be logged on one thread while a test reads on another.
 */
#include "support/log_capture.h"

namespace kestrune::test {

LogCapture::LogCapture()
{
    log::setSink([this](const log::Record& r) {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
    });
}

LogCapture::~LogCapture()
{
    // The sink captures this, so it is replaced before records_ and mutex_ are destroyed.
    log::setSink({});
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const auto& r : records_)
        out << (r.source.isEmpty() ? r.message : "[" + r.source + "] " + r.message);
    return out;
}

std::vector<log::Record> LogCapture::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

bool LogCapture::contains(const QString& exactLine) const
{
    // Takes no lock here: lines() locks the mutex itself, and std::mutex cannot be locked twice by
    // one thread.
    return lines().contains(exactLine);
}

bool LogCapture::anyContains(const QString& fragment) const
{
    for (const QString& l : lines())
        if (l.contains(fragment))
            return true;
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace kestrune::test
