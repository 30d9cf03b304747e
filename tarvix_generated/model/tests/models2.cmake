# Tests of the users, lists, spaces and operation models, and of the operation helpers. Included by
# tarvix_generated/operations (the helpers' module), so that they are configured only with it.
if(NOT MURMEL_TESTS)
  return()
endif()
include("${CMAKE_SOURCE_DIR}/tools/model_gen/model_gen.cmake")
set(models2_dir "${CMAKE_SOURCE_DIR}/tarvix_generated/model")

# The smallest valid JSON of every declared type, made from the descriptions for the registry walk.
set(models2_samples "${CMAKE_CURRENT_BINARY_DIR}/minimal_samples.tsv")
file(GLOB models2_descriptions CONFIGURE_DEPENDS "${models2_dir}/descriptions/*.toml")
add_custom_command(
  OUTPUT "${models2_samples}"
  COMMAND "${Python3_EXECUTABLE}" -B "${models2_dir}/tests/minimal_samples.py"
          --descriptions "${models2_dir}/descriptions" --output "${models2_samples}"
  DEPENDS ${models2_descriptions} "${models2_dir}/tests/minimal_samples.py"
          "${CMAKE_SOURCE_DIR}/tools/model_gen/model_gen.py"
  COMMENT "Writing the smallest value of every model"
  VERBATIM)
add_custom_target(tarvix_models_minimal_samples DEPENDS "${models2_samples}")

set(models2_tests request_bodies users live mutations mentions_guide registry_walk)
list(TRANSFORM models2_tests REPLACE "(.+)" "${models2_dir}/tests/models2_\\1_test.cpp")
murmel_test(tarvix_models2_test
  SOURCES ${models2_tests} "${models2_dir}/tests/model_test_support.cpp"
  LIBS tarvix_operations tarvix_serializers LABELS models)
add_dependencies(tarvix_models2_test tarvix_models_minimal_samples)
# A create-retweet reply reads its retweet under "retweet_results" only.
murmel_test_subset(faithful_models_create_retweet_key TARGET tarvix_models2_test
  FILTER "MutationReplies.OnlyTheUndoReplyReadsTheSourceTweetKey" LABELS faithful models)
target_compile_definitions(tarvix_models2_test PRIVATE MURMEL_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                       MODELS2_SAMPLES="${models2_samples}")
