#include "platform/qml/view_model_share.h"

#include <QQmlEngine>

#include <utility>

namespace kestrune::qml {

namespace {

// Held by a shared view model as its child: the way from the view model to its shares.
class ShareSource : public QObject {
public:
    ShareSource(std::weak_ptr<QObject> shares, QObject* viewModel) : QObject(viewModel), shares_(std::move(shares)) {}

    std::shared_ptr<QObject> lock() const { return shares_.lock(); }

private:
    std::weak_ptr<QObject> shares_;
};

// A share of a view model, held by an item as its child: it lets go when the item is deleted,
// after the item's own children (made before it) are gone.
class ViewModelShare : public QObject {
public:
    ViewModelShare(std::shared_ptr<QObject> viewModel, QObject* item) : QObject(item), viewModel_(std::move(viewModel))
    {
    }

    const QObject* viewModel() const { return viewModel_.get(); }

private:
    std::shared_ptr<QObject> viewModel_;
};

}  // namespace

namespace detail {

void release(QObject* viewModel)
{
    viewModel->setParent(nullptr);
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
}

void remember(QObject* viewModel, const std::weak_ptr<QObject>& shares)
{
    new ShareSource(shares, viewModel);
}

}  // namespace detail

void keepFor(const std::shared_ptr<QObject>& viewModel, QObject* item)
{
    if (!item || !viewModel)
        return;
    // The newest share: a former one may still wait for its deletion.
    ViewModelShare* kept = nullptr;
    const QObjectList& children = item->children();
    for (auto child = children.crbegin(); child != children.crend() && !kept; ++child)
        kept = dynamic_cast<ViewModelShare*>(*child);
    if (kept && kept->viewModel() == viewModel.get())
        return;
    // The former one goes later: bindings that read it may still be on their way to the new one.
    if (kept)
        kept->deleteLater();
    new ViewModelShare(viewModel, item);
}

void keepFor(QObject* viewModel, QObject* item)
{
    if (!viewModel)
        return;
    for (QObject* child : viewModel->children()) {
        if (const auto* source = dynamic_cast<const ShareSource*>(child)) {
            keepFor(source->lock(), item);
            return;
        }
    }
}

void ViewModelLifetime::keepFor(QObject* viewModel, QObject* item) const
{
    qml::keepFor(viewModel, item);
}

}  // namespace kestrune::qml
