/*
 * Holds the message, whether it shows, and the inset, and signals only real changes of them.
 * Showing a message starts a single-shot timer that ends in dismiss, while the inset belongs to
 * one owner at a time and does not depend on the message.
 */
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
    const bool newText = text != text_;
    const bool wasShown = shown_;
    text_ = text;
    shown_ = true;
    timer_.start();
    // Signals come after the whole state is set, so a slot sees text and shown agree. Repeating
    // the shown text emits nothing and only extends its time.
    if (newText)
        emit textChanged();
    if (!wasShown)
        emit shownChanged();
}

void MessageBar::dismiss()
{
    timer_.stop();
    if (!shown_)
        return;
    shown_ = false;
    emit shownChanged();
}

void MessageBar::setInset(QObject* owner, int inset)
{
    if (!owner)
        return;
    if (owner != insetOwner_) {
        disconnect(ownerGone_);
        insetOwner_ = owner;
        ownerGone_ = connect(owner, &QObject::destroyed, this, [this, owner] { clearInset(owner); });
    }
    if (inset == inset_)
        return;
    inset_ = inset;
    emit insetChanged();
}

void MessageBar::clearInset(QObject* owner)
{
    if (!owner || owner != insetOwner_)
        return;
    disconnect(ownerGone_);
    insetOwner_ = nullptr;
    // The owner is let go of even when its inset was 0, but then there is no change to announce.
    if (inset_ == 0)
        return;
    inset_ = 0;
    emit insetChanged();
}

}  // namespace kestrune::ui

namespace kestrune::ui {

const Provider<std::shared_ptr<MessageBar>> messageBarProvider{"messageBarProvider",
                                                               [](Ref&) { return std::make_shared<MessageBar>(); }};

}  // namespace kestrune::ui
