# The generated sample set the tests read, written once a build folder by
# the sample_data test (tools/CMakeLists.txt).
set(KESTO_SAMPLE_DATA ${CMAKE_BINARY_DIR}/sampledata)
# Where the xserver fixture's script keeps the display it started.
set(KESTO_XSERVER_DIR ${CMAKE_BINARY_DIR}/xserver)

# Whole-run tests (whole matches, recorded matches, the sample set's
# generator and other long runs of the programs) play a release build of
# the programs, unless the sanitizer is their point.  A sanitizer build
# given KESTO_RELEASE_BUILD (make test and make tsan pass build-release and
# build its kesto_release_programs first) starts them from that folder:
# KESTO_RELEASE_PROGRAMS is its program folder, empty in other builds,
# which play their own.  Opt in with kesto_tests' RELEASE (the test program
# stays this build's; the programs it starts come from testutil::programs()
# in tests/testutil.h, which reads KESTO_TEST_PROGRAMS) or with
# kesto_program() for a test's command.  Whole-run tests carry the label
# "release" beside their program's and start first, with ten minutes each
# (a whole road with its match, twice, on a busy two-core machine).
set(KESTO_RELEASE_BUILD "" CACHE PATH "A release build folder whose programs the whole-run tests play")
set(KESTO_RELEASE_PROGRAMS "")
if(KESTO_RELEASE_BUILD AND (KESTO_SANITIZE OR KESTO_TSAN))
  set(KESTO_RELEASE_PROGRAMS ${KESTO_RELEASE_BUILD}/bin)
endif()
set(KESTO_RELEASE_COST 1000)

# kesto_program(<out> <program> [<test program>]): in <out> the path of a
# program a whole-run test starts: the release build's, or this build's
# own.  <test program>: the test program whose tests start it (for make
# test T=...).
function(kesto_program out program)
  if(KESTO_RELEASE_PROGRAMS)
    set(${out} ${KESTO_RELEASE_PROGRAMS}/${program} PARENT_SCOPE)
  else()
    set(${out} ${CMAKE_BINARY_DIR}/bin/${program} PARENT_SCOPE)
  endif()
  set(user ${ARGN})
  if(NOT user)
    set(user ${program})
  endif()
  kesto_release_starts(${user} ${program})
endfunction()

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

# kesto_plain_loops(<target> <files>...)
# Pixel loops of <target>'s sources in the current folder, whose
# comparisons steer no fuzzing: in the sanitizer build they keep the fuzz
# targets' edge coverage but not its comparison tracing, which took most of
# those targets' time (every bounds check is a traced comparison).
function(kesto_plain_loops target)
  if(KESTO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    foreach(file ${ARGN})
      set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                   APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
    endforeach()
  endif()
endfunction()

# kesto_test_setup()
# What every test program shares, made once a build folder:
# - kesto_testpaths: KESTO_BIN_DIR, KESTO_TEST_DATA and KESTO_SAMPLE_DATA,
#   the build's program folder, the test data folder and the folder the
#   sample_data test writes the generated sample set to (with the mkdata
#   that writes it).  tests/testpaths.h is included in every
#   test source and names them; their values live in one generated file, so
#   that no test object holds a folder's name and ccache serves every clone.
# - with clang, the precompiled header of GoogleMock and GoogleTest and the
#   standard headers the tests include (kesto_pch below),
#   with the test objects' own flags: the header's templates are
#   instantiated once in the .pch rather than again in every test object
#   (a fifth of a test source's compile, the standard headers another).
function(kesto_testpaths)
  if(TARGET kesto_testpaths)
    return()
  endif()
  set(paths ${CMAKE_BINARY_DIR}/testpaths.cpp)
  kesto_program(mkdata mkdata)
  file(CONFIGURE OUTPUT ${paths} CONTENT
"// Generated by CMake: the folders of this build.
#include \"${CMAKE_SOURCE_DIR}/tests/testpaths.h\"
const char kesto_bin_dir[] = \"${CMAKE_BINARY_DIR}/bin\";
const char kesto_test_data[] = \"${CMAKE_SOURCE_DIR}/tests/data\";
extern const char kesto_sample_data[] = \"${KESTO_SAMPLE_DATA}\";
extern const char kesto_sample_mkdata[] = \"${mkdata}\";
extern const char kesto_xserver_dir[] = \"${KESTO_XSERVER_DIR}\";
")
  add_library(kesto_testpaths STATIC ${paths})
  target_compile_options(kesto_testpaths INTERFACE -include ${CMAKE_SOURCE_DIR}/tests/testpaths.h)
endfunction()

# The tests' temporary folder: their TMPDIR, made empty before them (the
# tempfolder fixture) and checked after the last of them: a test that
# leaves a file or folder there fails the run by name of what it left.
set(KESTO_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
function(kesto_test_tempfolder)
  if(TEST tempfolder_made)
    return()
  endif()
  add_test(NAME tempfolder_made COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/tempfolder.sh make ${KESTO_TEST_TMPDIR})
  add_test(NAME tempfolder_left_empty COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/tempfolder.sh check ${KESTO_TEST_TMPDIR})
  set_tests_properties(tempfolder_made PROPERTIES FIXTURES_SETUP tempfolder)
  set_tests_properties(tempfolder_left_empty PROPERTIES FIXTURES_CLEANUP tempfolder)
endfunction()

function(kesto_test_setup)
  kesto_testpaths()
  # The virtual X server (and window manager) of the tests that open a
  # real window, the xserver fixture: kesto_tests' XSERVER.
  add_test(NAME xserver_start COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/xserver.sh start ${KESTO_XSERVER_DIR})
  add_test(NAME xserver_stop COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/xserver.sh stop ${KESTO_XSERVER_DIR})
  set_tests_properties(xserver_start PROPERTIES FIXTURES_SETUP xserver TIMEOUT 60)
  set_tests_properties(xserver_stop PROPERTIES FIXTURES_CLEANUP xserver TIMEOUT 60)
  kesto_test_tempfolder()

  set(KESTO_TEST_PCH "" PARENT_SCOPE)
  if(NOT KESTO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  find_file(KESTO_GMOCK_HEADER gmock/gmock.h PATHS ${GTEST_INCLUDE_DIRS} NO_CACHE)
  if(NOT KESTO_GMOCK_HEADER)
    return()
  endif()
  get_target_property(gtest_options GTest::gtest INTERFACE_COMPILE_OPTIONS)
  if(NOT gtest_options)
    set(gtest_options "")
  endif()
  # The standard headers the test sources and tests/testutil.h include.
  kesto_pch(pch tests ${KESTO_GMOCK_HEADER}
            INCLUDE algorithm atomic chrono cmath cstddef cstdint cstdio cstdlib cstring filesystem fstream
                    functional map memory mutex set sstream string thread vector
            FLAGS ${gtest_options} ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${KESTO_TEST_OPTIONS})
  set(KESTO_TEST_PCH ${pch} PARENT_SCOPE)
endfunction()

# kesto_pch(<out> <name> <header> INCLUDE <headers>... FLAGS <flags>...):
# the precompiled installed <header>, with <headers> included before it, in
# <out>, made by the target kesto_<name>_pch with the build's flags and
# <flags>.  CMake's own precompiled headers record the build folder inside
# the .pch, which would tie each object to its folder; this one is compiled
# from installed headers in "/" and written to standard output, which makes
# it the same file in every clone, so ccache serves every clone (ccache
# preprocesses the .pch's own header, so that is a file found everywhere).
# clang refuses a .pch built with other flags than the object's.  The
# headers' templates are instantiated once in the .pch rather than again in
# every object.
function(kesto_pch out name header)
  cmake_parse_arguments(K "" "" "INCLUDE;FLAGS" ${ARGN})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  get_directory_property(options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-ffile-prefix-map=")
  list(TRANSFORM K_INCLUDE PREPEND "-include;")
  set(pch ${CMAKE_BINARY_DIR}/pch/${name}.pch)
  add_custom_command(OUTPUT ${pch}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pch
    COMMAND cd / && ${CMAKE_CXX_COMPILER} ${flags} ${options} ${CMAKE_CXX20_STANDARD_COMPILE_OPTION} ${K_FLAGS}
            ${K_INCLUDE} -Xclang -fno-pch-timestamp -fpch-instantiate-templates -x c++-header ${header} -o - > ${pch}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${pch}.tmp ${pch}
    DEPENDS ${header}
    COMMENT "Precompiling ${name}.pch"
    VERBATIM)
  add_custom_target(kesto_${name}_pch DEPENDS ${pch})
  set(${out} ${pch} PARENT_SCOPE)
endfunction()

# kesto_std_pch(): in the sanitizer build (clang) every library and program
# but the test programs reads the standard headers most sources include
# precompiled: their parsing was a third of a source's compile.  Libraries
# take the position-independent one, programs the position-independent
# executable's; targets of hidden visibility and unoptimised ones
# (kesto_unoptimised) are left alone (clang refuses a .pch built otherwise).  The release and
# ThreadSanitizer builds (g++) parse every header as before, so a source
# still has to include what it uses.  Called once the tree is configured.
function(kesto_std_pch)
  if(NOT KESTO_PCH OR NOT KESTO_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  find_file(KESTO_STD_HEADER vector PATHS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} NO_DEFAULT_PATH NO_CACHE)
  if(NOT KESTO_STD_HEADER)
    return()
  endif()
  set(headers algorithm atomic cmath cstddef cstdint cstdio cstdlib cstring functional map memory mutex string)
  kesto_pch(pic std-pic ${KESTO_STD_HEADER} INCLUDE ${headers} FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
  kesto_pch(pie std-pie ${KESTO_STD_HEADER} INCLUDE ${headers} FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  kesto_all_targets(${CMAKE_SOURCE_DIR} targets)
  get_property(tests GLOBAL PROPERTY KESTO_GTEST_PROGRAMS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(unoptimised ${target} KESTO_UNOPTIMISED)
    if(target IN_LIST tests OR target MATCHES "_optimised$" OR visibility OR unoptimised)
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      set(kind pie)
    elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set(kind pic)
    else()
      continue()
    endif()
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-include-pch;${${kind}}>")
    add_dependencies(${target} kesto_std-${kind}_pch)
    # A new .pch compiles the target's sources again.
    get_target_property(srcs ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    list(FILTER srcs INCLUDE REGEX "[.]cpp$")
    list(TRANSFORM srcs PREPEND ${dir}/ REGEX "^[^/]")
    set_property(SOURCE ${srcs} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${${kind}})
  endforeach()
endfunction()

# kesto_unoptimised(<target>): in the sanitizer build (clang) <target>'s
# sources compile unoptimised and without the standard headers' .pch
# (clang takes one only with the optimisation it was built with): long
# straight-line tables, run once a fixture, took the optimiser over twice
# the time of an unoptimised compile that parses its headers itself.
function(kesto_unoptimised target)
  set_property(TARGET ${target} PROPERTY KESTO_UNOPTIMISED ON)
  if(KESTO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# kesto_all_targets(<dir> <out>): the targets of <dir> and its subfolders.
function(kesto_all_targets dir out)
  get_directory_property(found DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kesto_all_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kesto_tests(<name> [SAMPLEDATA] DEPS <targets>... [OPTIMISED <files>...]
#             [RELEASE <Suite or Suite.Test>...] [FIXTURES <fixtures>...]
#             [XSERVER <regex>])
# Builds every .cpp of the calling tests folder into one GoogleTest program
# and registers its tests with CTest, labelled with the program's name.
# SAMPLEDATA: some of its tests read the generated sample set, so ctest
# writes it first (the sampledata fixture, see tools/CMakeLists.txt).
# The test sources compile unoptimised but those named in OPTIMISED: hot
# loops of the tests' own (a reference renderer, say) keep the build's
# optimisation.
# RELEASE: the tests that run whole matches (or other long runs) of the
# programs: whole-run tests (above).  FIXTURES: more fixtures its tests
# need (sampleagain: the sample set's second copy, tools/CMakeLists.txt).
# XSERVER: the tests whose names match open a real window: ctest starts the
# virtual X server for them (the xserver fixture, tests/xserver.h) and runs
# them one at a time (a window opened by another would take the focus).
function(kesto_tests name)
  cmake_parse_arguments(K "SAMPLEDATA" "XSERVER" "DEPS;OPTIMISED;RELEASE;FIXTURES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_property(GLOBAL APPEND PROPERTY KESTO_GTEST_PROGRAMS ${name})
  set(fixtures ${K_FIXTURES} tempfolder)
  if(K_SAMPLEDATA AND TARGET mkdata)
    list(APPEND fixtures sampledata)
    add_dependencies(${name} mkdata)
    kesto_release_starts(${name} mkdata)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${K_DEPS} kesto_testpaths GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${KESTO_TEST_OPTIONS})
  # ctest starts the program once a test: linked at a fixed address it
  # starts without relocating half a million pointers (a quarter of an
  # AddressSanitizer program's start).  ThreadSanitizer wants it movable.
  if(NOT KESTO_TSAN)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  if(KESTO_TEST_PCH)
    target_compile_options(${name} PRIVATE -include-pch ${KESTO_TEST_PCH})
    set_source_files_properties(${srcs} PROPERTIES OBJECT_DEPENDS ${KESTO_TEST_PCH})
    add_dependencies(${name} kesto_tests_pch)
  endif()
  if(K_OPTIMISED)
    # A library of their own: the build's optimisation and no precompiled
    # header (clang takes a .pch only with the optimisation it was built with).
    list(TRANSFORM K_OPTIMISED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(kept ${srcs})
    list(REMOVE_ITEM kept ${K_OPTIMISED})
    set_property(TARGET ${name} PROPERTY SOURCES ${kept})
    add_library(${name}_optimised OBJECT ${K_OPTIMISED})
    target_include_directories(${name}_optimised PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name}_optimised PRIVATE ${K_DEPS} kesto_testpaths GTest::gmock GTest::gtest)
    # The test options but the -O0 (no fuzzer coverage where the build has it).
    set(optimised_options ${KESTO_TEST_OPTIONS})
    list(REMOVE_ITEM optimised_options -O0)
    target_compile_options(${name}_optimised PRIVATE ${optimised_options})
    target_link_libraries(${name} PRIVATE ${name}_optimised)
  endif()
  set(filter "")
  # Each test's fixtures: the program's, and the X server's where it opens a window.
  set(xserver "")
  if(K_XSERVER)
    set(xserver "  if(t MATCHES \"${K_XSERVER}\")
    list(APPEND f xserver)
    set_tests_properties(\"\${t}\" PROPERTIES RESOURCE_LOCK xserver)
  endif()
")
  endif()
  set(props "")
  if(K_RELEASE)
    kesto_release_gtests(${name} ${K_RELEASE})
    set(filter -${KESTO_RELEASE_FILTER})
    kesto_release_environment(env)
    string(APPEND props "foreach(t IN LISTS ${name}_RELEASE_TESTS)
  set(f \"${fixtures}\")
${xserver}  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${name};release\" COST ${KESTO_RELEASE_COST}
    ENVIRONMENT \"${env}\" FIXTURES_REQUIRED \"\${f}\" TIMEOUT 600)
endforeach()
")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
    PROPERTIES LABELS ${name})
  # Discovery flattens the lists among its properties: those that hold
  # lists are set afterwards on the tests it found.
  string(APPEND props "foreach(t IN LISTS ${name}_TESTS)
  set(f \"${fixtures}\")
${xserver}  set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED \"\${f}\"
    ENVIRONMENT \"KESTO_VIDEO=null;KESTO_AUDIO=null;TMPDIR=${KESTO_TEST_TMPDIR}\")
endforeach()
")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake "${props}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
endfunction()

# kesto_release_command(<out> <command>): the command with each program
# named $<TARGET_FILE:program> made the one kesto_program gives.
function(kesto_release_command out command)
  string(REGEX MATCHALL "[$]<TARGET_FILE:[A-Za-z0-9_]+>" refs "${command}")
  list(REMOVE_DUPLICATES refs)
  foreach(ref ${refs})
    string(REGEX REPLACE "^[$]<TARGET_FILE:(.*)>$" "\\1" program "${ref}")
    kesto_program(path ${program})
    string(REPLACE "${ref}" "${path}" command "${command}")
  endforeach()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

# kesto_release_environment(<out>): the environment of a whole-run test.
function(kesto_release_environment out)
  set(env "KESTO_VIDEO=null;KESTO_AUDIO=null;TMPDIR=${KESTO_TEST_TMPDIR}")
  if(KESTO_RELEASE_PROGRAMS)
    string(APPEND env ";KESTO_TEST_PROGRAMS=${KESTO_RELEASE_PROGRAMS}")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# kesto_release_starts(<test program> <program targets>...): whole-run
# tests of the test program start those programs (executables and run-time
# loaded libraries); "DEPENDENCIES" stands for every such target the test
# program depends on by add_dependencies, read once the tree is configured.
function(kesto_release_starts user)
  set_property(GLOBAL APPEND PROPERTY KESTO_RELEASE_USERS ${user})
  set_property(GLOBAL APPEND PROPERTY KESTO_RELEASE_STARTS_${user} ${ARGN})
endfunction()

# kesto_release_gtests(<program> <Suite or Suite.Test>...)
# Finds those tests of a GoogleTest program (kesto_tests' RELEASE) into
# <program>_RELEASE_TESTS, and sets KESTO_RELEASE_FILTER to their filter.
function(kesto_release_gtests name)
  set(patterns "")
  foreach(p ${ARGN})
    if(p MATCHES "[.]")
      list(APPEND patterns ${p})
    else()
      list(APPEND patterns ${p}.*)
    endif()
  endforeach()
  list(JOIN patterns ":" filter)
  set(KESTO_RELEASE_FILTER ${filter} PARENT_SCOPE)
  kesto_release_starts(${name} DEPENDENCIES)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
    TEST_LIST ${name}_RELEASE_TESTS)
endfunction()

# kesto_release_programs(): the targets that build what the whole-run tests
# start: kesto_release_programs for all of them, and
# kesto_release_programs_<test program> for one test program's (make test
# T=...).  Called once the whole tree is configured.
function(kesto_release_programs)
  add_custom_target(kesto_release_programs)
  get_property(programs GLOBAL PROPERTY KESTO_GTEST_PROGRAMS)
  get_property(users GLOBAL PROPERTY KESTO_RELEASE_USERS)
  list(REMOVE_DUPLICATES users)
  foreach(program ${programs})
    add_custom_target(kesto_release_programs_${program})
  endforeach()
  foreach(user ${users})
    get_property(starts GLOBAL PROPERTY KESTO_RELEASE_STARTS_${user})
    if("DEPENDENCIES" IN_LIST starts)
      list(REMOVE_ITEM starts DEPENDENCIES)
      get_target_property(deps ${user} MANUALLY_ADDED_DEPENDENCIES)
      foreach(dep ${deps})
        get_target_property(type ${dep} TYPE)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
          list(APPEND starts ${dep})
        endif()
      endforeach()
    endif()
    if(starts)
      add_dependencies(kesto_release_programs ${starts})
      if(TARGET kesto_release_programs_${user})
        add_dependencies(kesto_release_programs_${user} ${starts})
      endif()
    endif()
  endforeach()
endfunction()

# The kept inputs of the fuzz targets (tests/fuzz/corpus) are recorded
# before the fuzz entries (the keptinputs fixture) and checked after the
# last of them: an entry that wrote into the source tree's inputs fails
# the run by the names of what changed.
function(kesto_fuzz_keptinputs)
  if(TEST kept_inputs_recorded)
    return()
  endif()
  set(check ${CMAKE_COMMAND} -DCORPUS=${CMAKE_CURRENT_SOURCE_DIR}/corpus -DLIST=${CMAKE_BINARY_DIR}/fuzz-kept-inputs.txt)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/keptinputs.cmake)
  add_test(NAME kept_inputs_recorded COMMAND ${check} -DMODE=record -P ${script})
  add_test(NAME kept_inputs_unchanged COMMAND ${check} -DMODE=check -P ${script})
  set_tests_properties(kept_inputs_recorded PROPERTIES FIXTURES_SETUP keptinputs)
  set_tests_properties(kept_inputs_unchanged PROPERTIES FIXTURES_CLEANUP keptinputs)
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
  kesto_testpaths()
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${K_DEPS} kesto_testpaths)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${work} ${seeds})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${KESTO_FUZZ_SECONDS} -timeout=20 -rss_limit_mb=2048
            -artifact_prefix=${work}/ ${work} ${seeds})
  math(EXPR timeout "${KESTO_FUZZ_SECONDS} + 600")
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout} FIXTURES_REQUIRED keptinputs)
  kesto_fuzz_keptinputs()
  if(KESTO_TESTS)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED tempfolder)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT TMPDIR=${KESTO_TEST_TMPDIR})
  endif()
endfunction()
