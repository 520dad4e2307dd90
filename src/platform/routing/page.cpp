/*
 * Holds what a view needs to show one page and shares the view model's lifetime between the page
 * and the items showing it. The key, source, location and transition stay as constructed; the view
 * model and the inner page can be replaced, and only replacing the inner page emits a signal.
 */
#include "platform/routing/page.h"

#include "platform/qml/view_model_share.h"

#include <utility>

namespace kestrune::routing {

Page::Page(QString key, QUrl source, QObject* viewModel, QString location, PageTransition transition)
    : key_(std::move(key)),
      source_(std::move(source)),
      viewModel_(qml::share(viewModel)),
      location_(std::move(location)),
      transition_(transition)
{
}

void Page::setViewModel(QObject* viewModel)
{
    if (viewModel != viewModel_.get())
        viewModel_ = qml::share(viewModel);
}

QVariantMap Page::itemProperties() const
{
    return {{QStringLiteral("viewModel"), QVariant::fromValue(viewModel_.get())}};
}

bool Page::viewModelBack() const
{
    QObject* viewModel = viewModel_.get();
    // Finds back() only if it is a signal, slot or invokable; a plain C++ method does not count.
    if (!viewModel || viewModel->metaObject()->indexOfMethod("back()") < 0)
        return false;
    QMetaObject::invokeMethod(viewModel, "back");
    return true;
}

void Page::keepViewModelFor(QObject* item)
{
    qml::keepFor(viewModel_, item);
}

void Page::setChild(Page* child)
{
    // Without this return, setting the current child again would schedule the kept page for
    // deletion.
    if (child == child_)
        return;
    // Later: the view may still show the old page while the new one slides in.
    if (child_)
        child_->deleteLater();
    child_ = child;
    if (child)
        child->setParent(this);
    emit childChanged();
}

}  // namespace kestrune::routing
