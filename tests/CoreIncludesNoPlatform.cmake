# Run by CTest: fails when a source of the core includes a platform library's header. The core
# talks to the platform only through MacHost; SDL (and the property-list library) belong to the
# desktop host in Vorlan/, so that the core builds for any host, the headless ones included.
#   cmake -DCORE=<VorlanCore folder> -P CoreIncludesNoPlatform.cmake
file(GLOB_RECURSE sources "${CORE}/*.h" "${CORE}/*.cpp")
set(offenders "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|plist/)")
  if(lines)
    list(APPEND offenders "${source}: ${lines}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "the core includes a platform header:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} core sources, none includes a platform header")
