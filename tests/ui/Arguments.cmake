# The program's own arguments, with no display at all: --help and --version answer before Qt
# starts, and anything else is refused with status 2 before the missing display is noticed.
#
# -DPROGRAM= -DVERSION= [-DEMULATOR=, what runs a cross-built PROGRAM]
cmake_minimum_required(VERSION 3.25)

# Each case: name | arguments (comma-separated) | status | text standard output begins with |
# text standard error holds (empty: nothing may be printed there).
set(cases
    "help|--help|0|Usage: kelbo-dravlon |"
    "version|--version|0|kelbo-dravlon ${VERSION}\n|"
    "unknown word|--bogus|2||unknown argument '--bogus'"
    "a toolkit option|-platform,offscreen|2||2 arguments given"
    "help with more|--help,--version|2||2 arguments given")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 arguments)
  list(GET fields 2 want_status)
  list(GET fields 3 want_out)
  list(GET fields 4 want_err)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${EMULATOR} "${PROGRAM}"
                          ${arguments}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # A Windows program's text output ends its lines with a carriage return and a line feed.
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  string(LENGTH "${want_out}" length)
  string(SUBSTRING "${out}" 0 ${length} out_start)
  set(wrong "")
  if(NOT status STREQUAL want_status)
    string(APPEND wrong " status ${status}, want ${want_status};")
  endif()
  if(NOT out_start STREQUAL want_out OR (want_out STREQUAL "" AND NOT out STREQUAL ""))
    string(APPEND wrong " standard output '${out}', want it to begin '${want_out}';")
  endif()
  if(want_err STREQUAL "" AND NOT err STREQUAL "")
    string(APPEND wrong " standard error '${err}', want nothing;")
  elseif(NOT want_err STREQUAL "")
    string(FIND "${err}" "${want_err}" at)
    if(at EQUAL -1)
      string(APPEND wrong " standard error '${err}' lacks '${want_err}';")
    endif()
  endif()
  if(wrong)
    string(APPEND failures "\n  ${name}:${wrong}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${PROGRAM} answers its arguments wrongly:${failures}")
endif()
