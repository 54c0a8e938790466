# Makes the sample data generator's table of speech lines (C++) from
# speechevents.txt: the clip kind and the texts of each event's variants.
#   cmake -DIN=speechevents.txt -DOUT=speechtexts.cpp -P speechtexts.cmake
file(STRINGS ${IN} lines)
set(count 0)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields n)
  if(n LESS 6)
    message(FATAL_ERROR "${IN}: event ${count} has no kind or texts")
  endif()
  list(GET fields 4 kind)
  list(GET fields 5 texts)
  if(NOT kind MATCHES "^[0-9]+$" OR NOT (kind LESS 6 OR kind EQUAL 132))
    message(FATAL_ERROR "${IN}: event ${count}: clip kind ${kind} is not 0..5 (or 132)")
  endif()
  if(texts MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${IN}: event ${count}: a text holds a quote or a backslash")
  endif()
  string(APPEND body "    {${kind}, \"${texts}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(NOT count EQUAL 1097)
  message(FATAL_ERROR "${IN}: ${count} rows, not 1097")
endif()
file(WRITE ${OUT}.tmp "// Made by the build from speechevents.txt; edit that table, not this file.
#include \"mkcommentary.h\"

const MkSpeechLine mkspeech_lines[MKSPEECH_EVENTS] = {
${body}};
")
file(RENAME ${OUT}.tmp ${OUT})
