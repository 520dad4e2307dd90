// View models shared with the items that show them: who keeps one alive, and what an item keeps.
#include "platform/qml/view_model_share.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

#include <memory>

using namespace kestrune::qml;

namespace {

// Objects given to deleteLater go only when their DeferredDelete event is delivered, and no event
// loop runs here. The null receiver delivers those events for every object of this thread.
void deleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ViewModelShare, TheViewModelLivesUntilItsMakerAndEveryItemShowingItLetGo)
{
    QObject maker;
    // The object starts as a child of maker, and the checks below show that share() takes it out.
    // Left as a child, it would be deleted by maker as well as by the last shared pointer. C++
    // ownership keeps the QML garbage collector from deleting it too.
    std::shared_ptr<QObject> shared = share(new QObject(&maker));
    const QPointer<QObject> viewModel = shared.get();
    EXPECT_EQ(viewModel->parent(), nullptr);
    EXPECT_EQ(QQmlEngine::objectOwnership(viewModel), QQmlEngine::CppOwnership);

    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    keepFor(shared, first.get());
    // A raw pointer is enough here: keepFor has to join the ownership begun by share(), since a
    // second, separate owner would delete the object while the first still held it.
    keepFor(viewModel.data(), second.get());

    shared.reset();
    ASSERT_TRUE(viewModel);
    first.reset();
    deleteDeferred();
    ASSERT_TRUE(viewModel);
    second.reset();
    // No deleteDeferred() is needed: destroying the last item frees the view model at once,
    // whereas replacing it, as in the next test, waits for the event.
    EXPECT_FALSE(viewModel);
}

TEST(ViewModelShare, AnItemKeepsOnlyTheLastViewModelItWasGiven)
{
    auto item = std::make_unique<QObject>();
    std::shared_ptr<QObject> shared = share(new QObject);
    const QPointer<QObject> former = shared.get();
    keepFor(former.data(), item.get());
    shared.reset();

    std::shared_ptr<QObject> next = share(new QObject);
    keepFor(next.get(), item.get());
    // Bindings may still be reading the former one while the events at hand are handled.
    ASSERT_TRUE(former);
    deleteDeferred();
    EXPECT_FALSE(former);

    const QPointer<QObject> current = next.get();
    next.reset();
    ASSERT_TRUE(current);
    item.reset();
    EXPECT_FALSE(current);
}

TEST(ViewModelShare, AViewModelNotMadeSharedStaysWithItsMaker)
{
    auto maker = std::make_unique<QObject>();
    const QPointer<QObject> viewModel = new QObject(maker.get());
    {
        QObject item;
        // Neither this plain child nor a null on either side gives the item anything to own, so
        // the item's end leaves the view model and its parent untouched.
        ViewModelLifetime().keepFor(viewModel, &item);
        keepFor(static_cast<QObject*>(nullptr), &item);
        keepFor(viewModel, nullptr);
    }
    ASSERT_TRUE(viewModel);
    EXPECT_EQ(viewModel->parent(), maker.get());
    maker.reset();
    EXPECT_FALSE(viewModel);
}

}  // namespace
