# The local database: hand-written layer plus the descriptors, rows and companions generated from
# the table declarations (*.def, in creation order) into the build tree.
set(KCORE_DATABASE_DECLARATIONS
  ${CMAKE_CURRENT_LIST_DIR}/tables.def
  ${CMAKE_CURRENT_LIST_DIR}/planning_tables.def
  ${CMAKE_CURRENT_LIST_DIR}/capacity_tables.def
  ${CMAKE_CURRENT_LIST_DIR}/productboard_tables.def)
set(KCORE_DATABASE_GENERATED_DIR ${PROJECT_BINARY_DIR}/src/core/database)
set(KCORE_DATABASE_GENERATOR ${PROJECT_SOURCE_DIR}/tools/gen_tables/gen_tables.py)

add_custom_command(
  OUTPUT ${KCORE_DATABASE_GENERATED_DIR}/database.g.h ${KCORE_DATABASE_GENERATED_DIR}/database.g.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KCORE_DATABASE_GENERATED_DIR}
  COMMAND ${Python3_EXECUTABLE} ${KCORE_DATABASE_GENERATOR}
    --header ${KCORE_DATABASE_GENERATED_DIR}/database.g.h
    --source ${KCORE_DATABASE_GENERATED_DIR}/database.g.cpp
    --header-include core/database/database.g.h
    ${KCORE_DATABASE_DECLARATIONS}
  DEPENDS ${KCORE_DATABASE_GENERATOR} ${KCORE_DATABASE_DECLARATIONS}
  COMMENT "Generating database tables"
  VERBATIM)

# SPEED: a sync's batches of rows are written through it, measured against a plain SQLite loop.
kestrune_module(kcore_database DIRS core/database SPEED
  DEPS kplatform_async kplatform_providers SQLite::SQLite3 Qt6::Core nlohmann_json::nlohmann_json)
target_sources(kcore_database PRIVATE
  ${KCORE_DATABASE_GENERATED_DIR}/database.g.h ${KCORE_DATABASE_GENERATED_DIR}/database.g.cpp)
