#pragma once
// Named, hierarchical loggers ("a.b" is a child of "a"; "" is the root). Records reach the sinks of
// their logger and of every ancestor. No sink is attached by default, so nothing is printed unless
// someone asks for it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace murmel::log {

enum class Level : int { all = 0, fine = 500, info = 800, warning = 900, severe = 1000, off = 2000 };

[[nodiscard]] std::string_view levelName(Level level);

struct Record {
  Level level = Level::info;
  std::string loggerName;
  std::string message;
  std::string error;       // text form of an attached error, empty when none
  std::string stackTrace;  // empty when none
  std::chrono::system_clock::time_point time;
};

using Sink = std::function<void(const Record&)>;
using SinkId = std::uint64_t;

class Logger {
 public:
  // The one logger of this name; the reference stays valid for the life of the process.
  static Logger& get(std::string_view name);
  static Logger& root() { return get(""); }

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] Logger* parent() const { return parent_; }

  // Records below the level are dropped. Only the root's level is consulted (one switch for all).
  void setLevel(Level level);
  [[nodiscard]] Level level() const;
  [[nodiscard]] bool isLoggable(Level level) const;

  void log(Level level, std::string_view message, std::string_view error = {}, std::string_view stackTrace = {});
  void fine(std::string_view message, std::string_view error = {}) { log(Level::fine, message, error); }
  void info(std::string_view message, std::string_view error = {}) { log(Level::info, message, error); }
  void warning(std::string_view message, std::string_view error = {}) { log(Level::warning, message, error); }
  void severe(std::string_view message, std::string_view error = {}, std::string_view stackTrace = {}) {
    log(Level::severe, message, error, stackTrace);
  }

  SinkId addSink(Sink sink);
  void removeSink(SinkId id);

 private:
  Logger(std::string name, Logger* parent) : name_(std::move(name)), parent_(parent) {}
  friend struct Registry;

  std::string name_;
  Logger* parent_;
  std::vector<std::pair<SinkId, std::shared_ptr<const Sink>>> sinks_;  // guarded by the registry mutex
};

// Collects every record of a logger (the root by default) while it lives; for tests and diagnostics.
class Capture {
 public:
  explicit Capture(std::string_view loggerName = "");
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  [[nodiscard]] std::vector<Record> records() const;
  [[nodiscard]] std::vector<std::string> messages() const;
  [[nodiscard]] bool contains(std::string_view message) const;
  void clear();

 private:
  Logger& logger_;
  SinkId id_;
  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

// Writes records to stderr, "LEVEL name: message". Attached by the program only when asked for
// (MURMEL_LOG=fine|info|warning|severe).
void attachConsoleSinkFromEnvironment();

}  // namespace murmel::log
