# The decoder reads simdjson's parsed documents straight off their tape (include/tarvix/runtime/decode.h,
# src/decode.cpp), a layout simdjson keeps to itself. It was written and tested against simdjson 3.0.1
# (Debian 12's). Another version may lay the tape out otherwise: the build stops until the tape tests
# (tests/tape_layout_test.cpp) have passed against it and the version below is changed.
set(TARVIX_SIMDJSON_TAPE_VERSION "3.0.1")

function(tarvix_require_simdjson_tape found)
  if(NOT found VERSION_EQUAL TARVIX_SIMDJSON_TAPE_VERSION)
    message(FATAL_ERROR "simdjson ${found} was found, but the model decoder reads simdjson's internal tape and "
      "was written and tested against simdjson ${TARVIX_SIMDJSON_TAPE_VERSION} only. Install simdjson "
      "${TARVIX_SIMDJSON_TAPE_VERSION} (Debian 12: libsimdjson-dev), or run tarvix_tape_layout_test against "
      "simdjson ${found} and change TARVIX_SIMDJSON_TAPE_VERSION in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.")
  endif()
endfunction()

# cmake -DFOUND=<version> -P simdjson_tape.cmake checks a version by itself (the configure check's test).
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED FOUND)
  tarvix_require_simdjson_tape("${FOUND}")
endif()
