#pragma once
// One page of a router's stack: the QML component to show, its view model, the location it was
// built for, a key (a page rebuilt with the same key is the same page and does
// not animate again) and how it enters. A shell page also holds the page shown inside it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kestrune::routing {

// How a page comes in. Default: the stack's own push animation. Slide: horizontally from
// `slideFrom` page widths (-1 left, +1 right) to its place, with an ease-out-cubic curve; only the
// entering page moves.
struct PageTransition {
    enum class Kind { Default, Slide };
    Kind kind = Kind::Default;
    double slideFrom = 0.0;
    int enterMs = 0;
    int exitMs = 0;
};

class Page : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(bool slides READ slides CONSTANT)
    Q_PROPERTY(double slideFrom READ slideFrom CONSTANT)
    Q_PROPERTY(int enterDuration READ enterDuration CONSTANT)
    Q_PROPERTY(int exitDuration READ exitDuration CONSTANT)
    Q_PROPERTY(kestrune::routing::Page* child READ child NOTIFY childChanged)

public:
    // Takes ownership of `viewModel` (may be null for a page that needs none). The view model lives
    // until the page and every item that shows it (keepViewModelFor) are gone: a view animates a
    // removed page's item out after the router has let the page go.
    Page(QString key, QUrl source, QObject* viewModel, QString location, PageTransition transition = {});

    QString key() const { return key_; }
    QUrl source() const { return source_; }
    QObject* viewModel() const { return viewModel_.get(); }
    // For a view model that needs its page to be made first (a shell's); takes ownership. Only
    // before the page is shown.
    void setViewModel(QObject* viewModel);
    QString location() const { return location_; }
    const PageTransition& transition() const { return transition_; }
    bool slides() const { return transition_.kind == PageTransition::Kind::Slide; }
    double slideFrom() const { return transition_.slideFrom; }
    int enterDuration() const { return transition_.enterMs; }
    int exitDuration() const { return transition_.exitMs; }

    // The page inside a shell page (null for other pages).
    Page* child() const { return child_; }
    // Replaces the inner page; the page takes `child` over and lets the old one go.
    void setChild(Page* child);

    // The initial properties of the item a view makes for this page: its view model as the item's
    // `viewModel`, typed by the item's own declaration of it.
    Q_INVOKABLE QVariantMap itemProperties() const;
    // Keeps the view model alive as long as `item` (the view's item for this page), also after the
    // page is gone.
    Q_INVOKABLE void keepViewModelFor(QObject* item);
    // Calls the view model's own back() when it has one; false when it has none.
    bool viewModelBack() const;

signals:
    void childChanged();

private:
    QString key_;
    QUrl source_;
    std::shared_ptr<QObject> viewModel_;
    QString location_;
    PageTransition transition_;
    QPointer<Page> child_;
};

}  // namespace kestrune::routing
