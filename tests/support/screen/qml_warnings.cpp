#include "support/screen/qml_warnings.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace kestrune::test {

namespace {

QtMessageHandler previousHandler = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    const QString file = context.file ? QString::fromUtf8(context.file) : QString();
    const QString category = context.category ? QString::fromLatin1(context.category) : QString();
    if (!isQmlWarning(file, category, message))
        return;
    // A warning outside a test (at start or exit) has no test to fail; it was printed above.
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "QML warning: " << message.toStdString();
}

}  // namespace

bool isQmlWarning(const QString& file, const QString& category, const QString& message)
{
    // The engine names the QML file (its URL) as the message's file; JavaScript's console has
    // categories of its own.
    if (file.startsWith(QLatin1String("qrc:")) || file.startsWith(QLatin1String("file:")))
        return true;
    if (category == QLatin1String("qml") || category == QLatin1String("js")
        || category.startsWith(QLatin1String("qt.qml")))
        return true;
    return message.startsWith(QLatin1String("qrc:")) || message.startsWith(QLatin1String("file:"))
           || message.startsWith(QLatin1String("<Unknown File>"));
}

void failTestsOnQmlWarnings()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(handler); });
}

}  // namespace kestrune::test
