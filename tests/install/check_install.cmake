# cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DLIBDIR=lib -DDATADIR=share -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(library ${PREFIX}/${LIBDIR}/kestrune/libApp.so)
if(NOT EXISTS ${library})
  message(FATAL_ERROR "the library is not installed at ${library}")
endif()
if(EXISTS ${PREFIX}/${LIBDIR}/libApp.so)
  message(FATAL_ERROR "the library is installed in the shared folder ${PREFIX}/${LIBDIR}")
endif()

# Without LD_LIBRARY_PATH only the executable's own run path can find the library.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd ${PREFIX}/${BINDIR}/kestrune
  RESULT_VARIABLE result OUTPUT_VARIABLE loaded ERROR_VARIABLE loaded)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd failed:\n${loaded}")
endif()
string(REGEX MATCH "libApp\\.so => ([^ ]+)" found "${loaded}")
set(found ${CMAKE_MATCH_1})
if(found)
  # Through the run path the loader names it as "<prefix>/bin/../lib/kestrune/libApp.so".
  file(REAL_PATH ${found} found)
endif()
file(REAL_PATH ${library} expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "the installed executable loads \"${found}\", not ${expected}:\n${loaded}")
endif()
if(loaded MATCHES "not found")
  message(FATAL_ERROR "the installed executable misses a library:\n${loaded}")
endif()
message(STATUS "the installed executable loads ${library}")

# The desktop entry, the icon and the metainfo, beside one another under the application's id.
foreach(installed applications/app.kestrune.Kestrune.desktop icons/hicolor/scalable/apps/app.kestrune.Kestrune.svg
                  metainfo/app.kestrune.Kestrune.metainfo.xml)
  if(NOT EXISTS ${PREFIX}/${DATADIR}/${installed})
    message(FATAL_ERROR "${DATADIR}/${installed} is not installed")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
