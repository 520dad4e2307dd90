/*
 * Keeps the unmatched location for the message and sends the user home while the router still
 * exists.
 */
#include "core/routing/not_found_view_model.h"

#include <utility>

namespace kestrune {

NotFoundViewModel::NotFoundViewModel(QString location, routing::Router* router)
    : location_(std::move(location)), router_(router)
{
}

void NotFoundViewModel::goHome()
{
    if (router_)
        router_->go(QStringLiteral("/"));
}

}  // namespace kestrune
