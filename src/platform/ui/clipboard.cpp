/*
 * Passes text to and from Qt's clipboard, looked up anew on each call, so SystemClipboard holds no
 * state.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kestrune::ui {

QString SystemClipboard::text() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void SystemClipboard::setText(const QString& text)
{
    // Without a clipboard the text is dropped and the caller is not told.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

}  // namespace kestrune::ui

namespace kestrune::ui {

// The factory reads no other provider.
const Provider<std::shared_ptr<Clipboard>> clipboardProvider{
    "clipboardProvider", [](Ref&) -> std::shared_ptr<Clipboard> { return std::make_shared<SystemClipboard>(); }};

}  // namespace kestrune::ui
