/*
 * Turns an exception pointer into text by rethrowing it, with null handled first because
 * rethrowing null is undefined behaviour.
 */
#include "platform/async/task.h"

namespace kestrune::async {

QString describe(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace kestrune::async
