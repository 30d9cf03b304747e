# tarvix_generate_models(DESCRIPTIONS dir OUTPUT dir NAMESPACE ns INCLUDE_PREFIX prefix
#                        REGISTER_FUNCTION name SOURCES_VAR var INCLUDE_DIR_VAR var)
# Runs the model generator at build time over every *.toml of DESCRIPTIONS (a new file reconfigures).
# The generated header and one source per description file (plus the registration) go to OUTPUT in
# the build tree; files whose text did not change keep their time, so nothing recompiles needlessly.

# Included by each folder that generates models, so that each finds the interpreter in its own scope.
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)

function(tarvix_generate_models)
  cmake_parse_arguments(ARG "" "DESCRIPTIONS;OUTPUT;NAMESPACE;INCLUDE_PREFIX;REGISTER_FUNCTION;SOURCES_VAR;INCLUDE_DIR_VAR"
    "" ${ARGN})
  set(generator "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/model_gen.py")
  file(GLOB descriptions CONFIGURE_DEPENDS "${ARG_DESCRIPTIONS}/*.toml")
  list(SORT descriptions)
  set(sources "${ARG_OUTPUT}/src/registry.cpp")
  foreach(description IN LISTS descriptions)
    get_filename_component(stem "${description}" NAME_WE)
    list(APPEND sources "${ARG_OUTPUT}/src/${stem}.cpp")
  endforeach()
  set(header "${ARG_OUTPUT}/include/${ARG_INCLUDE_PREFIX}/models.h")
  set(stamp "${ARG_OUTPUT}/generated.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS "${header}" ${sources}
    COMMAND "${Python3_EXECUTABLE}" "${generator}" --descriptions "${ARG_DESCRIPTIONS}" --output "${ARG_OUTPUT}"
            --namespace "${ARG_NAMESPACE}" --include-prefix "${ARG_INCLUDE_PREFIX}"
            --register-function "${ARG_REGISTER_FUNCTION}" --stamp "${stamp}"
    DEPENDS ${descriptions} "${generator}"
    COMMENT "Generating models from ${ARG_DESCRIPTIONS}"
    VERBATIM)
  set(${ARG_SOURCES_VAR} "${stamp}" "${header}" ${sources} PARENT_SCOPE)
  set(${ARG_INCLUDE_DIR_VAR} "${ARG_OUTPUT}/include" PARENT_SCOPE)
endfunction()
