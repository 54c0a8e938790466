# cmake -P: the configure's stand-in check on small trees.  A scaffold that
# defines a declared function (in a header, or weakly in the state table)
# keeps the engine out; helpers of its own and an emptied scaffold do not.
cmake_minimum_required(VERSION 3.25)
set(root ${CMAKE_CURRENT_BINARY_DIR}/enginestandins)

function(check name expected standins)
  if(NOT "${KESTO_ENGINE_COMPLETE}" STREQUAL "${expected}" OR NOT "${KESTO_ENGINE_STANDINS}" STREQUAL "${standins}")
    message(FATAL_ERROR "${name}: complete ${KESTO_ENGINE_COMPLETE} (want ${expected}), "
                        "stand-ins '${KESTO_ENGINE_STANDINS}' (want '${standins}')")
  endif()
endfunction()

file(REMOVE_RECURSE ${root})
file(WRITE ${root}/src/match/keeper.h "#pragma once\nvoid keeper_initsaves();\nint keeper_fallangle(int a,\n                     int b);\n")
file(WRITE ${root}/src/match/pst.cpp "#define PST_LATER(n) __attribute__((weak)) void n(int)\nPST_LATER(pst_keeperline);\n")
file(WRITE ${root}/tests/match/scaffold/keeper.cpp "void keeper_initsaves() {}\nint keeper_fallangle(int a, int b)\n{\n    return a + b;\n}\n")
file(WRITE ${root}/tests/match/scaffold/states.cpp "#define KEEPER(n) void n(int) {}\nKEEPER(pst_keeperline)\n")
file(WRITE ${root}/tests/match/scaffold/helpers.cpp "int scaffold_count() { return 0; }\nvoid keeper_initsaves();\n")

set(CMAKE_SOURCE_DIR ${root})
set(KESTO_MATCH_ENGINE AUTO)
include(${KESTO_SOURCE}/cmake/matchengine.cmake)
check("stand-ins left" OFF "keeper_initsaves;keeper_fallangle;pst_keeperline")

file(REMOVE ${root}/tests/match/scaffold/keeper.cpp ${root}/tests/match/scaffold/states.cpp)
include(${KESTO_SOURCE}/cmake/matchengine.cmake)
check("only the scaffold's own helpers" ON "")
file(REMOVE_RECURSE ${root})
