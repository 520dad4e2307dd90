#pragma once
// View models that live as long as the items showing them: a view may keep an item (a page sliding
// out, a list's delegate) after whatever made its view model has let that view model go.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kestrune::qml {

namespace detail {
// Leaves `viewModel` to its shares: no parent, never the JavaScript engine's.
void release(QObject* viewModel);
// Lets items find the shares of `viewModel` (keepFor).
void remember(QObject* viewModel, const std::weak_ptr<QObject>& shares);
}  // namespace detail

// Takes `viewModel` over: it is deleted when the last of its shares lets go, the one returned and
// those kept for items. Null for null.
template <class T>
std::shared_ptr<T> share(T* viewModel)
{
    if (!viewModel)
        return {};
    detail::release(viewModel);
    std::shared_ptr<T> shared(viewModel);
    detail::remember(viewModel, shared);
    return shared;
}

// Keeps `viewModel` alive as long as `item`, which shows it. An item keeps one view model: keeping
// another lets the former go once the events at hand are handled.
void keepFor(const std::shared_ptr<QObject>& viewModel, QObject* item);
// The same for a view model made by share(); one made otherwise belongs to its maker alone, and
// this does nothing.
void keepFor(QObject* viewModel, QObject* item);

// keepFor for QML: an item calls it with the view model it is given.
class ViewModelLifetime : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void keepFor(QObject* viewModel, QObject* item) const;
};

}  // namespace kestrune::qml
