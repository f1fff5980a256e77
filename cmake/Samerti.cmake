# Build helpers shared by every folder of the project.

# Warnings we hold all our own code to.
set(SAMERTI_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# The headers nearly every file of ours includes, precompiled once for all our libraries and once
# for all our tests (with GoogleTest) instead of parsed again by every file: the JSON library
# alone is a second and a half of each component's compile.
# A library compiled with other options (the recogniser's core, hidden visibility) opts out
# with NO_PCH: clang refuses a precompiled header made another way.
option(SAMERTI_PCH "Precompile the headers every file of ours includes" ON)
if(SAMERTI_PCH)
  set(SAMERTI_PCH_HEADERS <string> <string_view> <vector> <memory> <functional> <map>
                          <optional> <filesystem> <span> <nlohmann/json.hpp>)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/samerti-pch.cpp
       CONTENT "// the precompiled headers' own file\n")
  add_library(samerti_pch OBJECT ${CMAKE_BINARY_DIR}/samerti-pch.cpp)
  target_compile_options(samerti_pch PRIVATE ${SAMERTI_WARNINGS})
  target_precompile_headers(samerti_pch PRIVATE ${SAMERTI_PCH_HEADERS})
endif()

# Adds the folder itself when it has a CMakeLists.txt, then each sub-folder that has one, in
# alphabetical order. New engine services, tools and test folders join the build by existing.
function(samerti_add_subdirectories dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# samerti_library(NAME [STATIC] [NO_PCH] SOURCES ... [LIBS ...]): a library of our own code,
# static unless SAMERTI_SHARED_LIBS is on and it is not marked STATIC (the sanitizer build: one
# copy of the instrumented engine and game instead of one in each of thirty test binaries keeps
# its build folder about a gigabyte).
# Headers are included from the repository root ("engine/math/Vec.h").
option(SAMERTI_SHARED_LIBS "Build our own libraries as shared libraries" OFF)
if(SAMERTI_SHARED_LIBS)
  # Installed, they sit beside the game's binary (lib/samerti), which finds them there.
  include(GNUInstallDirs)
  set(CMAKE_INSTALL_RPATH "$ORIGIN")
endif()
function(samerti_library name)
  cmake_parse_arguments(ARG "STATIC;NO_PCH" "" "SOURCES;LIBS" ${ARGN})
  if(SAMERTI_SHARED_LIBS AND NOT ARG_STATIC)
    add_library(${name} SHARED ${ARG_SOURCES})
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/samerti)
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SAMERTI_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(SAMERTI_PCH AND NOT ARG_NO_PCH)
    target_precompile_headers(${name} REUSE_FROM samerti_pch)
  endif()
endfunction()

# samerti_test(NAME SOURCES ... [LIBS ...]): a GoogleTest binary whose cases CTest lists one by
# one. Tests run with the build's bin/assets as their asset folder.
function(samerti_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Test helpers shared across folders live in tests/support and are included from the root too.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SAMERTI_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(SAMERTI_PCH)
    if(NOT TARGET samerti_pch_tests)
      # Test programs compile as position-independent executables with GoogleTest's settings:
      # their precompiled headers must be made the same way.
      add_library(samerti_pch_tests OBJECT ${CMAKE_BINARY_DIR}/samerti-pch.cpp)
      set_target_properties(samerti_pch_tests PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(samerti_pch_tests PRIVATE ${SAMERTI_WARNINGS} -fPIE)
      target_link_libraries(samerti_pch_tests PRIVATE GTest::gtest)
      target_precompile_headers(samerti_pch_tests PRIVATE ${SAMERTI_PCH_HEADERS} <gtest/gtest.h>)
    endif()
    target_precompile_headers(${name} REUSE_FROM samerti_pch_tests)
  endif()
  target_compile_definitions(${name} PRIVATE
    SAMERTI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SAMERTI_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SAMERTI_ASSETS=${PROJECT_BINARY_DIR}/bin/assets")
endfunction()

# samerti_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark binary in bin/.
function(samerti_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SAMERTI_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE SAMERTI_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# samerti_recitations(OUT_FILES DIR "name|Text" ...): synthesises each text into DIR/name.wav at
# build time as the recogniser's development set makes its speech (espeak-ng's Indonesian voice,
# 16 kHz mono 16-bit, 0.5 s of quiet before and 1 s after) and sets OUT_FILES to the files.
function(samerti_recitations out dir)
  set(files "")
  foreach(utterance IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${utterance}")
    list(GET parts 0 name)
    list(GET parts 1 text)
    set(wav ${dir}/${name}.wav)
    add_custom_command(OUTPUT ${wav}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND espeak-ng -v id+m1 -s 150 -w ${dir}/${name}.raw.wav -- ${text}
      COMMAND sox -R ${dir}/${name}.raw.wav -r 16000 -c 1 -b 16 ${wav} pad 0.5 1.0
      COMMENT "Synthesising the recitation ${name}"
      VERBATIM)
    list(APPEND files ${wav})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
