#pragma once
// The error a request ends with, for tests of requests that must fail.

#include <gtest/gtest.h>

#include "murmel/async/task.h"
#include "murmel/http/error.h"
#include "murmel/http/response.h"
#include "murmel/testing/main_loop.h"

namespace murmel::http::test {

// Fails the test when the request succeeds.
inline RequestError failureOf(async::Task<Response> task) {
  try {
    (void)testing::runSync(std::move(task));
  } catch (const RequestError& error) {
    return error;
  }
  ADD_FAILURE() << "the request did not fail";
  return RequestError(ErrorKind::unknown, RequestOptions{}, "did not fail");
}

}  // namespace murmel::http::test
