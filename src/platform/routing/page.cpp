#include "platform/routing/page.h"

#include <QQmlEngine>

#include <utility>

namespace kestrune::routing {

namespace {

// A share of a view model, held by an item as its child: it lets go when the item is deleted,
// after the item's own children (made before it) are gone.
class ViewModelShare : public QObject {
public:
    ViewModelShare(std::shared_ptr<QObject> viewModel, QObject* item) : QObject(item), viewModel_(std::move(viewModel))
    {
    }

private:
    std::shared_ptr<QObject> viewModel_;
};

std::shared_ptr<QObject> shared(QObject* viewModel)
{
    if (!viewModel)
        return {};
    // Owned by its shares alone: no parent, and never the JavaScript engine's.
    viewModel->setParent(nullptr);
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    return std::shared_ptr<QObject>(viewModel);
}

}  // namespace

Page::Page(QString key, QUrl source, QObject* viewModel, QString location, PageTransition transition)
    : key_(std::move(key)),
      source_(std::move(source)),
      viewModel_(shared(viewModel)),
      location_(std::move(location)),
      transition_(transition)
{
}

void Page::setViewModel(QObject* viewModel)
{
    if (viewModel != viewModel_.get())
        viewModel_ = shared(viewModel);
}

void Page::keepViewModelFor(QObject* item)
{
    if (item && viewModel_)
        new ViewModelShare(viewModel_, item);
}

void Page::setChild(Page* child)
{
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
