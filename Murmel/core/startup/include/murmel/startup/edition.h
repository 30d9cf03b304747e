#pragma once
// The edition follows from the package name: a name containing "murmelmarks" is the Trove edition (the
// bookmark manager), any other the full client. The package name is a build setting that the
// environment variable MURMEL_PACKAGE_NAME overrides (see the device-information service).

#include <string_view>

namespace murmel {

[[nodiscard]] constexpr bool isFullEditionPackage(std::string_view packageName) {
  return packageName.find("murmelmarks") == std::string_view::npos;
}

}  // namespace murmel
