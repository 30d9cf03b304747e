#pragma once
// The Cookie header of every request the fake service got for `path`, in order.

#include <string>
#include <vector>

#include "murmel/testing/fake_service.h"

namespace murmel::test {

inline std::vector<std::string> cookiesSentTo(const testing::FakeService& service, const std::string& path) {
  std::vector<std::string> out;
  for (const auto& request : service.requests())
    if (request.path == path) out.push_back(request.header("cookie").value_or(""));
  return out;
}

}  // namespace murmel::test
