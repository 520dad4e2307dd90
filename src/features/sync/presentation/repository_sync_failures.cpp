// The providers declared in repository_sync_failures.h.

#include "features/sync/presentation/repository_sync_failures.h"

namespace kestrune {

const StateProvider<RepositorySyncFailures> repositorySyncFailuresProvider{
    "repositorySyncFailuresProvider", [](Ref&) { return RepositorySyncFailures(); }};

}  // namespace kestrune
