/*
 * Turns a type's runtime name into a short readable one by demangling it and cutting off
 * identifier qualifiers, inside template arguments too.
 */
#include "murmel/state/describe.h"

#include "murmel/ascii/ascii.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace murmel::state::detail {

std::string shortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  static constexpr std::string_view anonymous = "(anonymous namespace)::";
  // Removed beforehand, because its closing parenthesis would start a new word in the scan below
  // and leave nothing to cut at the "::".
  for (auto at = full.find(anonymous); at != std::string::npos; at = full.find(anonymous)) full.erase(at, anonymous.size());

  // Drop every qualifier (an identifier followed by "::"), keeping the rest as written.
  std::string out;
  out.reserve(full.size());
  std::size_t wordStart = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
      // Cuts back to the start of the current word: "std::vector<a::B>" loses "std", then "a", and
      // becomes "vector<B>".
      out.erase(wordStart);
      ++i;
      continue;
    }
    out.push_back(c);
    if (!ascii::isAlnum(c) && c != '_') wordStart = out.size();
  }
  return out;
}

}  // namespace murmel::state::detail
