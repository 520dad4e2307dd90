# Each area of the tree is its own static library, linked whole into App, and each test folder is
# its own test binary. Sources are found by glob, so adding a file needs no CMake edit.

# Release builds optimise the application's code for size: most of it is glue over Qt that runs
# once a screen or waits on I/O, and all of it stays mapped in the process (-Os makes the library's
# code a third smaller). A module whose hot path is measured against a plain loop says SPEED and
# keeps -O3.
function(kestrune_optimise_for_size target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Os>)
endfunction()

# kestrune_module(<name> DIRS <dirs under src>... [DEPS <targets>...] [SPEED])
function(kestrune_module name)
  cmake_parse_arguments(M "SPEED" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS M_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  if(NOT M_SPEED)
    kestrune_optimise_for_size(${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_MODULES ${name})
endfunction()

# kestrune_test(<name> [DEPS <targets>...]): every .cpp of the calling folder is one test binary.
# The folder's own files only: a subfolder of tests/ is the tests of a source subfolder, a binary of
# its own.
function(kestrune_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${T_DEPS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# kestrune_qml_types(<module> URI <uri> [DEPENDENCIES <uris>...]): the module's classes marked
# QML_ELEMENT / QML_NAMED_ELEMENT (with QML_UNCREATABLE or QML_SINGLETON where QML must not make
# them) form the QML module <uri>, so the QML compiler and qmllint know their properties. App's
# module "Kestrune" imports every such module: QML files only `import Kestrune`.
function(kestrune_qml_types target)
  cmake_parse_arguments(Q "" "URI" "DEPENDENCIES" ${ARGN})
  string(REPLACE "." "/" uri_path ${Q_URI})
  qt_add_qml_module(${target} URI ${Q_URI} VERSION 1.0 NO_PLUGIN RESOURCE_PREFIX /
    OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${uri_path} DEPENDENCIES QtQuick ${Q_DEPENDENCIES})
  # The generated registration includes each registered header by its file name alone: only that
  # file gets the header folders on its include path.
  get_target_property(sources ${target} SOURCES)
  set(header_dirs)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      file(STRINGS ${source} registered REGEX "QML_(NAMED_)?ELEMENT")
      if(registered)
        get_filename_component(dir ${source} DIRECTORY)
        list(APPEND header_dirs ${dir})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  get_target_property(binary_dir ${target} BINARY_DIR)
  string(TOLOWER ${target}_qmltyperegistrations.cpp registration)
  set_source_files_properties(${binary_dir}/${registration} TARGET_DIRECTORY ${target}
    PROPERTIES INCLUDE_DIRECTORIES "${header_dirs}" SKIP_UNITY_BUILD_INCLUSION ON)
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_QML_MODULES ${Q_URI})
endfunction()
