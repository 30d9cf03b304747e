# Shared rules for every module: warnings, the library layout, and one way to declare a test.

function(murmel_warnings target)
  # clang (the fuzz build) has no -Wshadow=local; the generated resource bundles are C.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> -Wno-missing-field-initializers)
  if(MURMEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The library layout (what start-up pays for)
# ---------------------------------------------
# For a new module, the whole rule: declare it with murmel_library (never add_library SHARED), link other
# modules by their names, and mark nothing for export. Where it goes follows from its folder. A module in
# a runtime folder (below) may link only runtime modules; code that needs a heavy library (a media
# engine, a browser engine) goes into a murmel_plugin_backend that its plug-in opens on first use.
#
# A module is a unit of source, not a shared object: loading one shared object per module (59 of them,
# every symbol exported) cost the start about 100 ms in the dynamic loader. The build makes three kinds:
#
#  - Runtime modules: the folders named in MURMEL_RUNTIME_PATHS (top CMakeLists.txt: the engine, the
#    plug-ins, log, async and state). They hold the process-wide registries (logger tree, crash hook,
#    worker pool, plug-in registry, provider container), so there must be exactly one copy of them in a
#    process. Each is an OBJECT library; all of them together form ONE shared object, lib/libmurmel_runtime.so,
#    which the launcher, the plug-ins, the application library and the tests link. Linking a runtime module
#    by its name links libmurmel_runtime.so instead (murmel_finalize_libraries rewrites the links), so a test
#    that names murmel_log shares the logger tree with everything else in its process. The runtime exports
#    only the symbols of the namespaces murmel, engine and plugins (cmake/murmel_runtime.map); a runtime
#    module may not link an application module (that would put a second copy into the process).
#  - Application modules (everything else): static archives of position-independent code with hidden
#    visibility. Each program or shared object that links them gets its own private copy of what it uses.
#  - Loadable libraries (murmel_library(... SHARED), i.e. lib/libapp_library.so): the application modules
#    they use are linked in statically and stay hidden; only what is marked with
#    __attribute__((visibility("default"))) is exported (the entry point, engine/entry_point.h).
#
# So the launcher loads one shared object of ours at start and one more (libapp_library.so, which needs
# nothing of ours but the runtime) when its view is realised. Settings a module's CMakeLists puts on its
# own target (definitions, include folders, links) keep working for all three kinds.

# Every symbol of a shared object must be found when it is linked, not when the launcher opens it.
# (Not in the fuzz build: there the sanitizer runtime is linked into the programs only.)
function(murmel_no_undefined target)
  if(NOT MURMEL_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# The module folders (relative to the source root) whose libraries form libmurmel_runtime.so.
function(murmel_is_runtime_module out)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(result FALSE)
  foreach(path IN LISTS MURMEL_RUNTIME_PATHS)
    if(rel STREQUAL path OR rel MATCHES "^${path}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# murmel_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [SHARED])
# A module whose public headers live in the module's include/ folder (see the layout above). SHARED makes
# a loadable shared object of its own in lib/ that exports only what is marked for export.
function(murmel_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  murmel_is_runtime_module(runtime)
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    # Archives linked in (ours and others') export nothing; every symbol must be found at link time, not
    # when the launcher opens the library.
    target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL)
    murmel_no_undefined(${name})
  elseif(runtime)
    add_library(${name} OBJECT ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY MURMEL_RUNTIME_MODULES ${name})
    # Compiled with default visibility (the runtime's export list decides what leaves the shared object);
    # inline member functions stay hidden, as they are compiled into every user anyway.
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default
      VISIBILITY_INLINES_HIDDEN ON)
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY MURMEL_APPLICATION_MODULES ${name})
  endif()
  if(NOT runtime OR ARG_SHARED)
    # Programs export nothing anyway; static archives and loadable libraries keep their symbols hidden.
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # A module's files are built a few at a time as one: most of each file's time went on parsing the same
  # GTK and JSON headers again.
  if(MURMEL_UNITY_LIBRARIES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MURMEL_UNITY_BATCH})
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endif()
  murmel_warnings(${name})
endfunction()

# murmel_plugin_backend(name SOURCES ... [LIBS ...])
# The part of a plug-in that needs a heavy library (libVLC, libmpv, WebKitGTK): a shared object of its
# own, lib/lib<name>.so, that the plug-in opens on first use (plugins/backend_library.h), so that the
# start never loads that library. It exports only its factory (MURMEL_BACKEND_EXPORT). Every program is
# built after the backends, since any of them may open one.
function(murmel_plugin_backend name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  murmel_library(${name} SHARED SOURCES ${ARG_SOURCES} PRIVATE_LIBS ${ARG_LIBS})
  # Hidden visibility does not reach the std templates the backend instantiates (their headers ask for
  # default visibility): the version script keeps them local too.
  set(map "${CMAKE_SOURCE_DIR}/cmake/murmel_backend.map")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS "${map}")
  set_property(GLOBAL APPEND PROPERTY MURMEL_PLUGIN_BACKENDS ${name})
endfunction()

# Every build-system target below `dir`.
function(murmel_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    murmel_targets_below("${child}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Replaces every runtime module named in the link list `property` of `target` by murmel_runtime; sets
# `found` to the runtime modules it named.
function(murmel_rewrite_links target property runtime_modules found)
  get_target_property(links ${target} ${property})
  set(named "")
  if(links)
    set(rewritten "")
    foreach(item IN LISTS links)
      foreach(module IN LISTS runtime_modules)
        # Whole names only, also inside generator expressions such as $<LINK_ONLY:murmel_log>.
        if(item MATCHES "(^|[^A-Za-z0-9_.+-])${module}($|[^A-Za-z0-9_.+-])")
          list(APPEND named ${module})
          string(REGEX REPLACE "(^|[^A-Za-z0-9_.+-])${module}($|[^A-Za-z0-9_.+-])" "\\1murmel_runtime\\2"
            item "${item}")
        endif()
      endforeach()
      list(APPEND rewritten "${item}")
    endforeach()
    if(NOT rewritten STREQUAL links)
      set_property(TARGET ${target} PROPERTY ${property} "${rewritten}")
    endif()
  endif()
  set(${found} ${named} PARENT_SCOPE)
endfunction()

# Called once at the end of the top CMakeLists.txt, after every module is declared: makes
# lib/libmurmel_runtime.so of the runtime modules and points every link to a runtime module at it.
function(murmel_finalize_libraries)
  get_property(runtime_modules GLOBAL PROPERTY MURMEL_RUNTIME_MODULES)
  get_property(application_modules GLOBAL PROPERTY MURMEL_APPLICATION_MODULES)
  if(NOT runtime_modules)
    return()
  endif()
  set(map "${CMAKE_SOURCE_DIR}/cmake/murmel_runtime.map")
  add_library(murmel_runtime SHARED "${CMAKE_SOURCE_DIR}/cmake/murmel_runtime.cpp")
  # PUBLIC: users get the modules' headers and outside libraries; the object files themselves go only
  # into the runtime (objects of OBJECT libraries are linked only where they are linked directly).
  target_link_libraries(murmel_runtime PUBLIC ${runtime_modules})
  target_link_options(murmel_runtime PRIVATE "LINKER:--version-script=${map}" LINKER:--exclude-libs,ALL)
  murmel_no_undefined(murmel_runtime)
  set_target_properties(murmel_runtime PROPERTIES LINK_DEPENDS "${map}")
  murmel_warnings(murmel_runtime)

  get_property(backends GLOBAL PROPERTY MURMEL_PLUGIN_BACKENDS)
  if(backends)
    add_custom_target(murmel_plugin_backends)
    add_dependencies(murmel_plugin_backends ${backends})
  endif()

  murmel_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(backends AND type STREQUAL "EXECUTABLE")
      add_dependencies(${target} murmel_plugin_backends)
    endif()
    if(target STREQUAL "murmel_runtime" OR target IN_LIST runtime_modules)
      # One copy only: a runtime module that needs an application module would carry its own copy of it.
      if(target IN_LIST runtime_modules)
        get_target_property(links ${target} LINK_LIBRARIES)
        foreach(item IN LISTS links)
          foreach(module IN LISTS application_modules)
            if(item MATCHES "(^|[^A-Za-z0-9_.+-])${module}($|[^A-Za-z0-9_.+-])")
              message(FATAL_ERROR "${target} is part of libmurmel_runtime.so but links ${module}, an application "
                "module: add the folder of ${module} to MURMEL_RUNTIME_PATHS in the top CMakeLists.txt, so that "
                "the process holds one copy of it")
            endif()
          endforeach()
        endforeach()
      endif()
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      murmel_rewrite_links(${target} LINK_LIBRARIES "${runtime_modules}" ignored)
    endif()
    murmel_rewrite_links(${target} INTERFACE_LINK_LIBRARIES "${runtime_modules}" ignored)
  endforeach()
endfunction()

# In the fuzz build (scripts/fuzz), the tests that run under the sanitizers: those without a display in
# the module folders MURMEL_FUZZ_TESTS names. They are gathered in the target murmel_sanitizer_tests.
set(MURMEL_FUZZ_TESTS "" CACHE STRING "Fuzz build: module paths whose tests without a display are built")
function(murmel_fuzz_test_wanted gui out)
  set(result TRUE)
  if(MURMEL_FUZZ)
    set(result FALSE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(path IN LISTS MURMEL_FUZZ_TESTS)
      if(NOT gui AND (rel STREQUAL path OR rel MATCHES "^${path}/"))
        set(result TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# murmel_test(name SOURCES ... LIBS ... LABELS ... [GUI] [SCREEN WxHxDEPTH])
# A GoogleTest program registered with ctest. GUI tests get the label "gui" and run under xvfb-run, on a
# 1920x1080x24 screen unless SCREEN names another. Its files are built as one (MURMEL_UNITY_TESTS), so
# helpers of two files in one program need names of their own.
function(murmel_test name)
  if(NOT MURMEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "TIMEOUT;SCREEN" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  murmel_fuzz_test_wanted("${ARG_GUI}" wanted)
  if(NOT wanted)
    return()
  endif()
  if(MURMEL_FUZZ)
    if(NOT TARGET murmel_sanitizer_tests)
      add_custom_target(murmel_sanitizer_tests)
    endif()
    add_dependencies(murmel_sanitizer_tests ${name})
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1920x1080x24)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(NOT MURMEL_TEST_DEBUG_INFO)
    # Each test program carries its own copy of the modules it links; their line tables made up most of a
    # build folder. Symbols stay, so a crash still names its functions.
    target_link_options(${name} PRIVATE LINKER:--strip-debug)
    # The tests' own objects are made without line tables at all: they would be stripped anyway, and CI's
    # time is short.
    target_compile_options(${name} PRIVATE -g0)
  endif()
  # The tests' own code only drives the modules (built with the build type's optimisation): -O2 spent a third
  # of a test program's compile time on it, -Og keeps it quick to build and still quick enough to run. Under
  # the sanitizers clang's -O1 (what -Og means to it) took twice as long as -O0.
  if(MURMEL_FUZZ)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  endif()
  # A test program's own files are built as one: they share most of their headers (GTK, the fixtures), which
  # took most of their time, parsed once per file.
  if(MURMEL_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # GCC takes a file included into the unit for a header, and a test's types in an anonymous namespace
    # used by a template from a real header for a fault of that header.
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endif()
  murmel_warnings(${name})
  set(labels ${ARG_LABELS})
  # The cases that a subset below runs under its own name are left out of the whole program's run, so
  # that each case runs once; the program's own filter is set when its folder is done.
  # (EVAL: a deferred call reads its arguments when it runs, where `name` is gone.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL murmel_leave_out_subsets [[${name}]])")
  set(settings ${ARG_ENVIRONMENT})
  list(FILTER settings EXCLUDE REGEX "^GTEST_FILTER=")
  set_property(GLOBAL PROPERTY MURMEL_TEST_RUN_${name} "${ARG_GUI}:${ARG_SCREEN}:${settings}")
  if(ARG_GUI)
    list(APPEND labels gui)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 ${ARG_SCREEN}" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "MURMEL_TEST=1;MURMEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MURMEL_BINARY_DIR=${CMAKE_BINARY_DIR};${ARG_ENVIRONMENT}")
endfunction()

# Sets the test `name`'s GoogleTest filter to leave out the cases its subsets run (a subset whose own
# filter leaves cases out stays in the whole run too: the cases it leaves out run nowhere else).
function(murmel_leave_out_subsets name)
  get_property(patterns GLOBAL PROPERTY MURMEL_SUBSET_CASES_${name})
  if(NOT patterns)
    return()
  endif()
  list(JOIN patterns ":" joined)
  get_test_property(${name} ENVIRONMENT env)
  set(found FALSE)
  set(result "")
  foreach(entry IN LISTS env)
    if(entry MATCHES "^GTEST_FILTER=(.*)$")
      set(found TRUE)
      set(filter "${CMAKE_MATCH_1}")
      if(filter MATCHES "-")
        set(entry "GTEST_FILTER=${filter}:${joined}")
      else()
        set(entry "GTEST_FILTER=${filter}-${joined}")
      endif()
    endif()
    list(APPEND result "${entry}")
  endforeach()
  if(NOT found)
    list(APPEND result "GTEST_FILTER=-${joined}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${result}")
endfunction()

# murmel_test_subset(name TARGET program FILTER pattern LABELS ... [GUI] [SCREEN WxHxDEPTH])
# Runs the tests of an existing test program that match a GoogleTest filter once more, under their own
# name and labels (e.g. to gather one issue's tests under a label of their own); GUI ones on a
# 1920x1080x24 screen unless SCREEN names another.
function(murmel_test_subset name)
  if(NOT MURMEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "TARGET;FILTER;SCREEN" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1920x1080x24)
  endif()
  murmel_fuzz_test_wanted("${ARG_GUI}" wanted)
  if(NOT wanted OR (MURMEL_FUZZ AND NOT TARGET ${ARG_TARGET}))
    return()
  endif()
  # A subset that runs its cases as the whole program does (same screen, same settings) takes them out of
  # the whole program's run; one that runs them another way leaves them in both.
  get_property(program_run GLOBAL PROPERTY MURMEL_TEST_RUN_${ARG_TARGET})
  if(NOT ARG_FILTER MATCHES "-" AND program_run STREQUAL "${ARG_GUI}:${ARG_SCREEN}:${ARG_ENVIRONMENT}")
    set_property(GLOBAL APPEND PROPERTY MURMEL_SUBSET_CASES_${ARG_TARGET} "${ARG_FILTER}")
  endif()
  set(labels ${ARG_LABELS})
  if(ARG_GUI)
    list(APPEND labels gui)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 ${ARG_SCREEN}" $<TARGET_FILE:${ARG_TARGET}>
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
