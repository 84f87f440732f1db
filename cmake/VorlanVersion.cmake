# The program's version, VORLAN_VERSION: the short version string of the 'vers' 1 resource in
# assets/app/Metadata.fields, the one place the version is written. The resource compiler puts
# the same resource into the program (where `vorlan --version` and the about box read it); the
# build reads it here for what is made outside the program: the package's version, the release
# in the AppStream metadata and the manual page's footer. The version resource tests check that
# the two readings agree.
#
# The reading is deliberately narrow: inside the block that starts at "resource vers 1", the
# first `pstring "..."` line is the short version. Editing Metadata.fields configures again.

set(_vorlan_metadata ${CMAKE_CURRENT_LIST_DIR}/../assets/app/Metadata.fields)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_vorlan_metadata})
file(STRINGS ${_vorlan_metadata} _vorlan_lines)
set(_vorlan_in_vers FALSE)
unset(VORLAN_VERSION)
foreach(_line IN LISTS _vorlan_lines)
  if(_line MATCHES "^resource vers 1( |$)")
    set(_vorlan_in_vers TRUE)
  elseif(_line MATCHES "^resource ")
    set(_vorlan_in_vers FALSE)
  elseif(_vorlan_in_vers AND _line MATCHES "^[ \t]*pstring \"([^\"]*)\"")
    set(VORLAN_VERSION ${CMAKE_MATCH_1})
    break()
  endif()
endforeach()
# The project's version takes numbers only, one to four of them.
if(NOT VORLAN_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "assets/app/Metadata.fields: the short version string of 'vers' 1 must "
                      "be one to four numbers joined by dots, such as 1.0 (read "
                      "\"${VORLAN_VERSION}\")")
endif()
unset(_vorlan_metadata)
unset(_vorlan_lines)
unset(_vorlan_in_vers)
