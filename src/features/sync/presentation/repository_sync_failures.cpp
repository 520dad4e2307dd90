// The providers declared in repository_sync_failures.h.

#include "features/sync/presentation/repository_sync_failures.h"

namespace kestrune {

const StateProvider<QHash<QString, QString>> repositorySyncFailuresProvider{
    "repositorySyncFailuresProvider", [](Ref&) { return QHash<QString, QString>(); }};

}  // namespace kestrune
