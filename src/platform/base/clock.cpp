/*
 * Runs a replaceable time source, or the system clock while none is set, with one mutex guarding
 * the swap.
 */
#include "platform/base/clock.h"

#include <mutex>

namespace kestrune::clock {
namespace {
std::mutex mutex;
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> s;
    return s;
}
}  // namespace

QDateTime now()
{
    // Called after unlocking, so a source may itself call setSource().
    std::function<QDateTime()> s;
    {
        std::lock_guard lock(mutex);
        s = source();
    }
    return s ? s().toLocalTime() : QDateTime::currentDateTime();
}

void setSource(std::function<QDateTime()> s)
{
    std::lock_guard lock(mutex);
    source() = std::move(s);
}

}  // namespace kestrune::clock
