# kesto_module(<target> [INTO <library>] [DEPS <targets>...] [EXCLUDE <files>...])
# Builds every .cpp of the calling folder into one static library, less the
# files named in EXCLUDE (a program's entry, for example).  With INTO the
# folder's modules join <library> instead, and <target> is a name for it:
# folders whose modules call each other both ways make one link unit.
function(kesto_module target)
  cmake_parse_arguments(K "" "INTO" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(file ${K_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(K_INTO)
    if(NOT TARGET ${K_INTO})
      add_library(${K_INTO} STATIC)
      target_include_directories(${K_INTO} PUBLIC ${CMAKE_SOURCE_DIR}/src)
      target_link_libraries(${K_INTO} PUBLIC Threads::Threads)
    endif()
    target_sources(${K_INTO} PRIVATE ${srcs})
    target_link_libraries(${K_INTO} PUBLIC ${K_DEPS})
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${K_INTO})
    return()
  endif()
  if(NOT srcs)
    # A folder whose modules have not landed yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${K_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${K_DEPS} Threads::Threads)
endfunction()

# kesto_test_pch()
# The test programs' precompiled header, GoogleMock with GoogleTest, built
# once for every test program of the build folder (clang builds only).
# CMake's own precompiled headers record the build folder inside the .pch,
# so a clone in another folder could reuse no test object from ccache; this
# one is compiled from the installed header with "/" as working folder and
# written to standard output, which makes it the same file in every clone.
# The flags are the test objects' own: a .pch built with others is refused.
function(kesto_test_pch)
  set(KESTO_TEST_PCH "" PARENT_SCOPE)
  if(NOT KESTO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  find_file(KESTO_GMOCK_HEADER gmock/gmock.h PATHS ${GTEST_INCLUDE_DIRS} NO_CACHE)
  if(NOT KESTO_GMOCK_HEADER)
    return()
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  get_directory_property(options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-ffile-prefix-map=")
  get_target_property(gtest_options GTest::gtest INTERFACE_COMPILE_OPTIONS)
  if(NOT gtest_options)
    set(gtest_options "")
  endif()
  set(pch ${CMAKE_BINARY_DIR}/pch/gmock.h.pch)
  add_custom_command(OUTPUT ${pch}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pch
    COMMAND cd / && ${CMAKE_CXX_COMPILER} ${flags} ${options} ${gtest_options}
            ${CMAKE_CXX20_STANDARD_COMPILE_OPTION} ${CMAKE_CXX_COMPILE_OPTIONS_PIE}
            -Xclang -fno-pch-timestamp -x c++-header ${KESTO_GMOCK_HEADER} -o - > ${pch}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${pch}.tmp ${pch}
    DEPENDS ${KESTO_GMOCK_HEADER}
    COMMENT "Precompiling GoogleTest and GoogleMock for the tests"
    VERBATIM)
  add_custom_target(kesto_test_pch DEPENDS ${pch})
  set(KESTO_TEST_PCH ${pch} PARENT_SCOPE)
endfunction()

# kesto_tests(<name> DEPS <targets>...)
# Builds every .cpp of the calling tests folder into one GoogleTest program
# and registers its tests with CTest, labelled with the program's name.
function(kesto_tests name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${K_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KESTO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KESTO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(KESTO_TEST_PCH)
    target_compile_options(${name} PRIVATE -include-pch ${KESTO_TEST_PCH})
    set_source_files_properties(${srcs} PROPERTIES OBJECT_DEPENDS ${KESTO_TEST_PCH})
    add_dependencies(${name} kesto_test_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} ENVIRONMENT "KESTO_VIDEO=null;KESTO_AUDIO=null")
endfunction()

# kesto_fuzz(<name> DEPS <targets>...)
# A libFuzzer target from tests/fuzz/<name>.cpp.  Its test replays the kept
# inputs of tests/fuzz/corpus/<name>/ and then fuzzes for FUZZ_SECONDS.
# Naming a target that exists adds DEPS to it.
function(kesto_fuzz name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE ${K_DEPS})
    return()
  endif()
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${K_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${work} ${seeds})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${KESTO_FUZZ_SECONDS} -timeout=20 -rss_limit_mb=2048
            -artifact_prefix=${work}/ ${work} ${seeds})
  math(EXPR timeout "${KESTO_FUZZ_SECONDS} + 600")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
endfunction()
