# Makes the built-in speech event table (C++) from speechevents.txt:
#   cmake -DIN=speechevents.txt -DOUT=speechtable.cpp -P speechtable.cmake
# Each row gives the repeat category byte and the chance (high nibble) and
# queue mode (low nibble) byte of one event.  A row out of order or out of
# range stops the build.
file(STRINGS ${IN} lines)
set(count 0)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields n)
  if(n LESS 4)
    message(FATAL_ERROR "${IN}: row ${count} has fewer than four columns")
  endif()
  list(GET fields 0 id)
  list(GET fields 1 cat)
  list(GET fields 2 chance)
  list(GET fields 3 mode)
  if(NOT id EQUAL count)
    message(FATAL_ERROR "${IN}: row ${count} holds id ${id}")
  endif()
  if(NOT cat MATCHES "^[0-9]+$" OR cat GREATER 14)
    message(FATAL_ERROR "${IN}: event ${id}: repeat category ${cat} is not 0..14")
  endif()
  if(NOT chance MATCHES "^[0-9]+$" OR chance GREATER 15)
    message(FATAL_ERROR "${IN}: event ${id}: chance ${chance} is not 0..15")
  endif()
  if(NOT mode MATCHES "^[0-9]+$" OR mode GREATER 2)
    message(FATAL_ERROR "${IN}: event ${id}: queue mode ${mode} is not 0..2")
  endif()
  math(EXPR packed "(${chance} << 4) | ${mode}")
  string(APPEND body "    {${cat}, ${packed}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(NOT count EQUAL 1097)
  message(FATAL_ERROR "${IN}: ${count} rows, not 1097")
endif()
file(WRITE ${OUT}.tmp "// Made by the build from speechevents.txt; edit that table, not this file.
#include \"audio/aevtable.h\"

const SpeechEventRow AEV_speechevents[AEV_EVENTS] = {
${body}};
")
file(RENAME ${OUT}.tmp ${OUT})
