#include "support/screen/screen_harness.h"

#include "core/theme/theme.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

#include <memory>

// The test main makes this application object for every binary that links the harness.
std::unique_ptr<QCoreApplication> makeGuiTestApplication(int& argc, char** argv)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return std::make_unique<QGuiApplication>(argc, argv);
}

namespace kestrune::test {

namespace {

QQuickItem* findIn(QQuickItem* item, const QString& objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findIn(child, objectName))
            return found;
    return nullptr;
}

}  // namespace

ScreenHarness::ScreenHarness() : theme_(std::make_unique<Theme>()) {}

ScreenHarness::~ScreenHarness() = default;

bool ScreenHarness::loadScreen(const QUrl& source, QObject* viewModel, QSize size)
{
    view_ = std::make_unique<QQuickView>();
    view_->rootContext()->setContextProperty(QStringLiteral("theme"), theme_.get());
    view_->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}});
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(size);
    view_->setSource(source);
    if (view_->status() != QQuickView::Ready) {
        for (const auto& error : view_->errors())
            ADD_FAILURE() << error.toString().toStdString();
        return false;
    }
    view_->show();
    window_ = view_.get();
    return QTest::qWaitForWindowExposed(window_);
}

void ScreenHarness::attach(QQuickWindow* window)
{
    window_ = window;
    if (window && !window->isVisible())
        window->show();
    if (window)
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}

QQuickItem* ScreenHarness::find(const QString& objectName) const
{
    return window_ ? findIn(window_->contentItem(), objectName) : nullptr;
}

bool ScreenHarness::isShown(const QString& objectName) const
{
    const QQuickItem* item = find(objectName);
    // isVisible() is the item's effective visibility: false when an ancestor is hidden.
    return item && item->isVisible() && item->opacity() > 0 && window_->isExposed();
}

QString ScreenHarness::text(const QString& objectName) const
{
    const QQuickItem* item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

void ScreenHarness::click(const QString& objectName)
{
    QQuickItem* item = find(objectName);
    if (!item || !isShown(objectName)) {
        ADD_FAILURE() << "not shown, cannot click: " << objectName.toStdString();
        return;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ScreenHarness::type(const QString& objectName, const QString& text)
{
    QQuickItem* item = find(objectName);
    if (!item) {
        ADD_FAILURE() << "no item to type into: " << objectName.toStdString();
        return;
    }
    item->forceActiveFocus();
    QTest::keyClicks(window_, text);
}

bool ScreenHarness::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace kestrune::test
