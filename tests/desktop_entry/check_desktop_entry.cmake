# cmake -DSOURCE_DIR=... -DAPPSTREAMCLI=... -DDESKTOP_FILE_VALIDATE=... -P check_desktop_entry.cmake
set(linux ${SOURCE_DIR}/runner/linux)

# The id is the host's; every file is named by it and names it.
file(STRINGS ${SOURCE_DIR}/runner/command_line.h id_line REGEX "applicationId = \"")
string(REGEX MATCH "\"([^\"]+)\"" found "${id_line}")
set(id ${CMAKE_MATCH_1})
if(NOT id MATCHES "^[a-z][a-z0-9]*(\\.[A-Za-z][A-Za-z0-9_]*)+$")
  message(FATAL_ERROR "the host's application id \"${id}\" is not in reverse-DNS form")
endif()
foreach(name ${id}.desktop ${id}.svg ${id}.metainfo.xml)
  if(NOT EXISTS ${linux}/${name})
    message(FATAL_ERROR "runner/linux has no ${name}")
  endif()
endforeach()

file(STRINGS ${linux}/${id}.desktop entry)
foreach(expected "Icon=${id}" "StartupWMClass=${id}" "Exec=kestrune")
  list(FIND entry "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line ${expected}")
  endif()
endforeach()

file(READ ${linux}/${id}.metainfo.xml metainfo)
foreach(expected "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
                 "<binary>kestrune</binary>")
  string(FIND "${metainfo}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo lacks ${expected}")
  endif()
endforeach()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${linux}/${id}.desktop
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate:\n${output}")
endif()
# --no-net: the addresses in it are not fetched.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${linux}/${id}.metainfo.xml
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate:\n${output}")
endif()
message(STATUS "${id}: desktop entry, icon and metainfo agree and validate")
