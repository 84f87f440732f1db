# Run by the build (cmake -P): takes the screenshots the AppStream metadata names.
#   -DVORLAN=<the program> -DOUT=<folder> -DSCENES=<scene>,<scene>...
# The snapshot mode writes all fifteen scenes at double size into a scratch folder; the named
# ones are kept in OUT as <scene>.png and the rest is removed.

string(REPLACE "," ";" scenes "${SCENES}")
set(scratch ${OUT}/all-scenes)
file(REMOVE_RECURSE ${scratch})
execute_process(COMMAND ${VORLAN} --snapshot ${scratch} --2x
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorlan --snapshot ${scratch} --2x ended with status ${status}")
endif()
foreach(scene IN LISTS scenes)
  if(NOT EXISTS ${scratch}/${scene}.png)
    message(FATAL_ERROR "the snapshot mode has no scene ${scene}")
  endif()
  file(COPY_FILE ${scratch}/${scene}.png ${OUT}/${scene}.png)
endforeach()
file(REMOVE_RECURSE ${scratch})
