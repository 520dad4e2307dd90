#pragma once
// Opening a dialog's QML over a window: made in the window's engine with its view model as the
// `viewModel` property, it covers the window's content (following its size) until it is deleted;
// the view model belongs to the dialog's item.

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <functional>

namespace kestrune::ui {

// The dialog's item, or null (logged) when the window has no QML engine or the QML does not load.
// `makeViewModel` is called only once the engine is found; on failure its view model is deleted.
QQuickItem* openDialogOver(QQuickWindow* window, const QUrl& source, const std::function<QObject*()>& makeViewModel);

}  // namespace kestrune::ui
