# Runs dragrace with no display and no video driver asked for, then with an X display that
# nobody serves: each time exit 2 and exactly one line on standard error, the one that points
# to --headless, and the saved progress never opened.
function(expect_one_line case)
  file(REMOVE_RECURSE ${DATA})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
                          ${ARGN} ${EXE} --data-dir ${DATA}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${case}: exit ${rc}\nstdout: ${out}\nstderr: ${err}")
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "${case}: expected exit 2, got ${rc}")
  endif()
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  if(NOT lines EQUAL 1 OR NOT err MATCHES "^dragrace: cannot open the game window: no display .*--headless --script FILE\n$")
    message(FATAL_ERROR "${case}: expected one line naming the missing display and --headless")
  endif()
  if(EXISTS ${DATA}/prefs.sqlite)
    message(FATAL_ERROR "${case}: the saved progress was opened before the display was checked")
  endif()
endfunction()

expect_one_line("no display")
expect_one_line("an X display nobody serves" DISPLAY=:9917)
