#pragma once
// The application's one database object as a provider. Start-up builds the AppDatabase and
// overrides this provider with it; the provider's own body only fails, so a container made
// without that override reports the mistake instead of opening a second database.

#include "core/database/database.h"
#include "platform/providers/providers.h"

#include <memory>
#include <stdexcept>

namespace kestrune {

// A feature that is deliberately missing: here, the database of a container nobody set up.
class UnimplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

extern const Provider<std::shared_ptr<AppDatabase>> databaseProvider;

}  // namespace kestrune
