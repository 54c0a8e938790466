# kesto_module(<target> [DEPS <targets>...])
# Builds every .cpp of the calling folder into one static library.
function(kesto_module target)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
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

# kesto_tests(<name> DEPS <targets>...)
# Builds every .cpp of the calling tests folder into one GoogleTest program
# and registers its tests with CTest.
function(kesto_tests name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${K_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KESTO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KESTO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KESTO_VIDEO=null;KESTO_AUDIO=null")
endfunction()

# kesto_fuzz(<name> DEPS <targets>...)
# A libFuzzer target from tests/fuzz/<name>.cpp.  Its test replays the kept
# inputs of tests/fuzz/corpus/<name>/ and then fuzzes for FUZZ_SECONDS.
function(kesto_fuzz name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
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
endfunction()
