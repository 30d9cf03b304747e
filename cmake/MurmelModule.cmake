# Shared rules for every module: warnings, and one way to declare a test.

function(murmel_warnings target)
  # clang (the fuzz build) has no -Wshadow=local.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    -Wnon-virtual-dtor -Wno-missing-field-initializers)
  if(MURMEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# murmel_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library whose public headers live in the module's include/ folder.
function(murmel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} ${ARG_SOURCES})
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  murmel_warnings(${name})
endfunction()

# murmel_test(name SOURCES ... LIBS ... LABELS ... [GUI])
# A GoogleTest program registered with ctest. GUI tests get the label "gui" and run under xvfb-run.
function(murmel_test name)
  if(NOT MURMEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  murmel_warnings(${name})
  set(labels ${ARG_LABELS})
  if(ARG_GUI)
    list(APPEND labels gui)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "MURMEL_TEST=1;MURMEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MURMEL_BINARY_DIR=${CMAKE_BINARY_DIR};${ARG_ENVIRONMENT}")
endfunction()

# murmel_test_subset(name TARGET program FILTER pattern LABELS ... [GUI])
# Runs the tests of an existing test program that match a GoogleTest filter once more, under their own
# name and labels (e.g. to gather one issue's tests under a label of their own).
function(murmel_test_subset name)
  if(NOT MURMEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "TARGET;FILTER" "LABELS;ENVIRONMENT" ${ARGN})
  set(labels ${ARG_LABELS})
  if(ARG_GUI)
    list(APPEND labels gui)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${ARG_TARGET}>
                                  --gtest_filter=${ARG_FILTER})
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${ARG_TARGET}> --gtest_filter=${ARG_FILTER})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300
    ENVIRONMENT "MURMEL_TEST=1;MURMEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MURMEL_BINARY_DIR=${CMAKE_BINARY_DIR};${ARG_ENVIRONMENT}")
endfunction()

# True when the module at `relpath` (relative to the source root) is selected by MURMEL_MODULES: a
# selected path, one of its parents, or one of its children.
function(murmel_module_selected relpath out)
  set(selected FALSE)
  if(MURMEL_MODULES STREQUAL "all")
    set(selected TRUE)
  else()
    foreach(entry IN LISTS MURMEL_MODULES)
      string(FIND "${relpath}/" "${entry}/" a)
      string(FIND "${entry}/" "${relpath}/" b)
      if(a EQUAL 0 OR b EQUAL 0)
        set(selected TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

# Adds the folder `dir` (relative to the current source folder) when it holds a CMakeLists.txt and is selected.
function(murmel_add_module dir)
  set(full "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${full}")
  murmel_module_selected("${rel}" selected)
  if(selected AND EXISTS "${full}/CMakeLists.txt")
    if(rel STREQUAL "launcher")
      # The program itself is build/launcher (beside build/lib), so its folder's build files go elsewhere.
      add_subdirectory("${full}" "${CMAKE_BINARY_DIR}/launcher.build")
    else()
      add_subdirectory("${full}")
    endif()
  endif()
endfunction()

# Adds every immediate child folder that holds a CMakeLists.txt, in name order.
function(murmel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND NOT child STREQUAL "tests")
      murmel_add_module(${child})
    endif()
  endforeach()
endfunction()

# murmel_benchmark(name SOURCES ... LIBS ...): a Google Benchmark program in build/bench/.
function(murmel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  murmel_warnings(${name})
endfunction()
