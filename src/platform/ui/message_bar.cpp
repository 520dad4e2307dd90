#include "platform/ui/message_bar.h"

namespace kestrune::ui {

MessageBar::MessageBar()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(showMs);
    connect(&timer_, &QTimer::timeout, this, &MessageBar::dismiss);
}

void MessageBar::show(const QString& text)
{
    text_ = text;
    shown_ = true;
    timer_.start();
    emit changed();
}

void MessageBar::dismiss()
{
    timer_.stop();
    if (!shown_)
        return;
    shown_ = false;
    emit changed();
}

}  // namespace kestrune::ui
