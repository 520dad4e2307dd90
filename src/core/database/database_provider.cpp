// The providers declared in database_provider.h.

#include "core/database/database_provider.h"

namespace kestrune {

const Provider<std::shared_ptr<AppDatabase>> databaseProvider{
    "databaseProvider",
    [](Ref&) -> std::shared_ptr<AppDatabase> { throw UnimplementedError("Database must be initialized in main"); }};

}  // namespace kestrune
