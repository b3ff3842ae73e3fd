# Which shared libraries a run maps, as the dynamic loader reports them (LD_DEBUG=libs, which
# covers libraries loaded later with dlopen): a headless run of a race maps none of the
# window, GL and sound libraries, nor libcurl (opened with the first download); an executable
# without its module refuses a window in one line; libzip loads only with a bundle entry read;
# a run in a window (SDL's offscreen driver) loads them through the window module and plays
# its frames.
set(window_libraries "lib(curl|SDL2|GLESv2|GLX|GL|EGL|OpenGL|GLdispatch|openal|X11|xcb|wayland-[a-z]+|pulse|asound|drm|gbm)\\.so")

function(run_with_loader_log out_var)
  file(REMOVE_RECURSE ${DATA})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=libs ${ARGN} --data-dir ${DATA} --seed 1
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_var} "${err}" PARENT_SCOPE)
  set(${out_var}_rc ${rc} PARENT_SCOPE)
  set(${out_var}_out "${out}" PARENT_SCOPE)
endfunction()

# Headless: a race from the start to the first frames of its countdown.
file(WRITE ${WORK}/headless.script "load 1\nframes 5\nexpect scene 1\n")
run_with_loader_log(headless ${EXE} --headless --script ${WORK}/headless.script --bundle ${BUNDLE})
if(NOT headless_rc EQUAL 0)
  message(FATAL_ERROR "the headless run failed (exit ${headless_rc}):\n${headless_out}")
endif()
string(REGEX MATCHALL "calling init: [^\n]*" headless_inits "${headless}")
list(LENGTH headless_inits count)
if(count EQUAL 0)
  message(FATAL_ERROR "the loader's log names no library: LD_DEBUG=libs did not take effect")
endif()
message("headless: ${count} libraries initialised")
foreach(line ${headless_inits})
  if(line MATCHES "${window_libraries}")
    message(FATAL_ERROR "a headless run mapped a window library: ${line}")
  endif()
endforeach()

# libzip (and the libcrypto it brings) loads with the first entry read from a bundle: the race
# read its level from one; a run that reads none, though a bundle is mounted, never maps it.
if(NOT headless MATCHES "calling init: [^\n]*libzip\\.so")
  message(FATAL_ERROR "the race read its level from the bundle but libzip was never loaded")
endif()
file(WRITE ${WORK}/one_frame.script "frames 1\n")
run_with_loader_log(one_frame ${EXE} --headless --script ${WORK}/one_frame.script --bundle ${BUNDLE})
if(NOT one_frame_rc EQUAL 0)
  message(FATAL_ERROR "the one-frame run failed (exit ${one_frame_rc}):\n${one_frame_out}")
endif()
if(one_frame MATCHES "calling init: [^\n]*lib(zip|crypto)\\.so")
  message(FATAL_ERROR "a run that reads no bundle entry loaded libzip")
endif()

# An executable without its module beside it says so in one line when a window is asked for
# (a headless run does not need it).
set(lonely ${WORK}/lonely)
file(REMOVE_RECURSE ${lonely})
file(MAKE_DIRECTORY ${lonely})
file(CREATE_LINK ${EXE} ${lonely}/dragrace COPY_ON_ERROR)
execute_process(COMMAND ${lonely}/dragrace --windowed --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "^dragrace: cannot load the window module [^\n]*libdragrace-window\\.so: [^\n]+\n$")
  message(FATAL_ERROR "without its module, a window run should say so in one line; exit ${rc}:\n${err}")
endif()

# In a window: the module and its libraries load, and the script plays in it. (A sanitizer
# build does not check leaks here: the software GL driver's allocations outlive it, and the
# window tests check the game's own with the drivers pinned.)
file(WRITE ${WORK}/window.script "frames 3\nexpect scene Demo\n")
set(asan_options "$ENV{ASAN_OPTIONS}")
if(asan_options)
  string(APPEND asan_options ":")
endif()
run_with_loader_log(window SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 "ASAN_OPTIONS=${asan_options}detect_leaks=0"
                    ${EXE} --windowed --scene Demo --script ${WORK}/window.script)
if(window MATCHES "cannot open the game window")
  message("SKIP: no GLES 3.0 window here")
  return()
endif()
if(NOT window_rc EQUAL 0)
  message(FATAL_ERROR "the window run failed (exit ${window_rc}):\n${window_out}")
endif()
if(NOT window MATCHES "calling init: [^\n]*libdragrace-window\\.so" OR NOT window MATCHES "calling init: [^\n]*libSDL2")
  message(FATAL_ERROR "the window run did not load the window module and SDL")
endif()
