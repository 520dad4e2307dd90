// The database provider without start-up's override: every read fails.
#include "core/database/database_provider.h"

#include <gtest/gtest.h>

using namespace kestrune;

TEST(DatabaseProvider, WithoutTheStartUpOverrideAReadFails)
{
    ProviderContainer container;
    try {
        (void)container.read(databaseProvider);
        FAIL() << "the read should fail";
    } catch (const UnimplementedError& e) {
        EXPECT_STREQ(e.what(), "Database must be initialized in main");
    }
}
