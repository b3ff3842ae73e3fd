# Writes the linker's dynamic list of every symbol the window module names (the ones it calls
# and the ones it defines), so that the executable exports just those: the copy of each that
# the executable holds is the one the module binds to, as with exporting everything, while the
# dynamic loader of every start looks up and pages in a table of a few hundred names instead
# of some seventeen thousand.
# cmake -DNM=... -DMODULE=... -DOUTPUT=... -P module_symbols.cmake
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listed}")
set(text "{\n")
foreach(line ${lines})
  # "name type [value size]"; an undefined name may carry its version ("malloc@GLIBC_2.2.5").
  if(line MATCHES "^([^ @]+)(@[^ ]*)? ")
    string(APPEND text "  ${CMAKE_MATCH_1};\n")
  endif()
endforeach()
string(APPEND text "};\n")
# Written only when it changes, so that the executable is linked again only then.
file(WRITE ${OUTPUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
