/*
 * Makes ids with a replaceable generator, or with QUuid while none is set; a mutex guards the
 * generator.
 */
#include "platform/base/ids.h"

#include <QUuid>
#include <mutex>

namespace kestrune::ids {
namespace {
std::mutex mutex;
std::function<QString()>& source()
{
    static std::function<QString()> s;
    return s;
}
}  // namespace

QString newUuid()
{
    // A copy outlives the lock, so a slow generator does not block setSource().
    std::function<QString()> s;
    {
        std::lock_guard lock(mutex);
        s = source();
    }
    return s ? s() : QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void setSource(std::function<QString()> s)
{
    std::lock_guard lock(mutex);
    source() = std::move(s);
}

}  // namespace kestrune::ids
