/*
 * Holds what the placeholder page shows and pops the router on back; the QPointer turns null when
 * the router is deleted, and back then does nothing.
 */
#include "core/routing/placeholder_view_model.h"

#include <utility>

namespace kestrune {

PlaceholderViewModel::PlaceholderViewModel(QString screenName, QString location, bool canGoBack,
                                           routing::Router* router)
    : screenName_(std::move(screenName)), location_(std::move(location)), canGoBack_(canGoBack), router_(router)
{
}

void PlaceholderViewModel::back()
{
    if (router_)
        router_->pop();
}

}  // namespace kestrune
