/*
 * Ties the repository detail screen's id to its QML page and to a factory that allocates a view
 * model from the context's container, the route's "id" parameter and the router.
 */
#include "features/repository/presentation/repository_screens.h"

#include "features/repository/presentation/repository_detail_view_model.h"

namespace kestrune {

QList<ScreenEntry> repositoryScreens()
{
    return {{ScreenId::RepositoryDetailScreen,
             QUrl(QStringLiteral("qrc:/Kestrune/features/repository/presentation/RepositoryDetailScreen.qml")),
             [](const ScreenContext& c) {
                 return new RepositoryDetailViewModel(*c.container, c.route.params.value(QStringLiteral("id")),
                                                      c.router);
             }}};
}

}  // namespace kestrune
