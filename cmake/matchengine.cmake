# Whether the match engine links on its own: the match scaffold
# (tests/match/scaffold) still defines functions the match library declares
# until the player AI is built.  While any are left, the game program
# cannot link the engine and says what is missing; once the last stand-in
# is deleted, the next configure binds the engine with no further edit.
# The state handlers the state table declares weakly count as declared: the
# engine would link without them, with those states running nothing.
#
# KESTO_MATCH_ENGINE: AUTO (the scaffold decides), ON or OFF.
# Sets KESTO_ENGINE_COMPLETE (ON/OFF) and KESTO_ENGINE_STANDINS (the names).
set(KESTO_MATCH_ENGINE AUTO CACHE STRING "Link the match engine into Kesto: AUTO (when the scaffold has no stand-ins), ON or OFF")
set_property(CACHE KESTO_MATCH_ENGINE PROPERTY STRINGS AUTO ON OFF)

# The names `pattern` captures on the lines of `files` that match `lines`.
function(kesto_names out lines pattern)
  set(names "")
  foreach(f ${ARGN})
    file(STRINGS ${f} found REGEX "${lines}")
    foreach(l ${found})
      string(REGEX MATCH "${pattern}" m "${l}")
      list(APPEND names ${CMAKE_MATCH_1})
    endforeach()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(kesto_engine_standins out)
  file(GLOB scaffold ${CMAKE_SOURCE_DIR}/tests/match/scaffold/*.cpp)
  file(GLOB headers ${CMAKE_SOURCE_DIR}/src/match/*.h)
  file(GLOB sources ${CMAKE_SOURCE_DIR}/src/match/*.cpp)
  # A configure again whenever the scaffold changes: deleting a stand-in
  # always touches it.
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${scaffold} ${CMAKE_SOURCE_DIR}/tests/match/scaffold)
  endif()
  kesto_names(declared "^[A-Za-z][^;(]*[ *&][a-z_][a-z0-9_]*\\(" "[ *&]([a-z_][a-z0-9_]*)\\(" ${headers})
  # The state handlers the state table names weakly (a macro at the start
  # of a line): a module not linked leaves its states without a handler.
  kesto_names(weak "^[A-Z_]+\\([a-z_][a-z0-9_]*\\);" "^[A-Z_]+\\(([a-z_][a-z0-9_]*)\\)" ${sources})
  list(APPEND declared ${weak})
  set(found "")
  foreach(s ${scaffold})
    # Definitions at the start of a line, and those a macro writes (NAME(fn)).
    file(STRINGS ${s} lines REGEX "^([A-Za-z][^;(]*[ *&][a-z_][a-z0-9_]*\\(|[A-Z_]+\\([a-z_][a-z0-9_]*\\))")
    foreach(l ${lines})
      if(l MATCHES "^[A-Z_]+\\(([a-z_][a-z0-9_]*)\\)")
        set(name ${CMAKE_MATCH_1})
      elseif(l MATCHES ";[ \t]*$")
        continue()
      else()
        string(REGEX MATCH "[ *&]([a-z_][a-z0-9_]*)\\(" m "${l}")
        set(name ${CMAKE_MATCH_1})
      endif()
      if(name IN_LIST declared)
        list(APPEND found ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

kesto_engine_standins(KESTO_ENGINE_STANDINS)
if(KESTO_MATCH_ENGINE STREQUAL "ON")
  set(KESTO_ENGINE_COMPLETE ON)
elseif(KESTO_MATCH_ENGINE STREQUAL "OFF")
  set(KESTO_ENGINE_COMPLETE OFF)
elseif(KESTO_ENGINE_STANDINS)
  set(KESTO_ENGINE_COMPLETE OFF)
else()
  set(KESTO_ENGINE_COMPLETE ON)
endif()
list(LENGTH KESTO_ENGINE_STANDINS standins)
if(KESTO_ENGINE_COMPLETE)
  message(STATUS "Kesto plays matches: the match engine is linked")
else()
  message(STATUS "Kesto plays no match yet: ${standins} player AI functions are still stand-ins in tests/match/scaffold")
endif()
# make run reads it: Kesto plays the match itself, or matchsim stands in.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kesto-engine.txt CONTENT "${KESTO_ENGINE_COMPLETE}\n")
endif()
