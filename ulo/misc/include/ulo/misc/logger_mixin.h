#pragma once
// LoggerMixin: gives a class a logger named after its run-time type, without namespaces
// ("TimelineNotifier"). The logger library keeps one logger per name, so every call gives the same one.
//
//   class TimelineNotifier : public ulo::LoggerMixin { void f() { log().info("loaded"); } };

#include <typeinfo>

#include "murmel/log/logger.h"
#include "murmel/state/describe.h"

namespace ulo {

class LoggerMixin {
 public:
  virtual ~LoggerMixin() = default;

  [[nodiscard]] murmel::log::Logger& log() const {
    return murmel::log::Logger::get(murmel::state::detail::shortTypeName(typeid(*this)));
  }

 protected:
  LoggerMixin() = default;
  LoggerMixin(const LoggerMixin&) = default;
  LoggerMixin& operator=(const LoggerMixin&) = default;
};

}  // namespace ulo
