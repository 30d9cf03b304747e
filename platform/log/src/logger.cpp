/*
 * Keeps a process-wide tree of loggers keyed by dotted name and hands a record to the sinks of the
 * logger it was logged on, then to those of its ancestors up to the root. The tree, the sink lists
 * and the id counter share one mutex, while the level is a single atomic threshold for all
 * loggers. A capture is a sink that collects records in memory; the console sink hangs on the
 * root.
 */
#include "murmel/log/logger.h"
#include "murmel/log/debug_print.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace murmel::log {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
  std::atomic<int> level{static_cast<int>(Level::all)};
  SinkId nextSink = 1;

  static Registry& instance() {
    static auto* registry = new Registry();  // never destroyed: loggers may be used during exit
    return *registry;
  }

  // The caller must hold the mutex; it is not recursive, so the recursion here takes no lock.
  // Missing ancestors are made first: "Net.Http" asks for "Net", which asks for the empty name,
  // the root, which has no parent. The map holds loggers by pointer and none is erased, so the
  // references stay valid.
  Logger& getLocked(std::string_view name) {
    if (auto it = loggers.find(name); it != loggers.end()) return *it->second;
    Logger* parent = nullptr;
    if (!name.empty()) {
      auto dot = name.rfind('.');
      parent = &getLocked(dot == std::string_view::npos ? std::string_view{} : name.substr(0, dot));
    }
    auto logger = std::unique_ptr<Logger>(new Logger(std::string(name), parent));
    Logger& ref = *logger;
    loggers.emplace(std::string(name), std::move(logger));
    return ref;
  }
};

std::string_view levelName(Level level) {
  switch (level) {
    case Level::all: return "ALL";
    case Level::fine: return "FINE";
    case Level::info: return "INFO";
    case Level::warning: return "WARNING";
    case Level::severe: return "SEVERE";
    case Level::off: return "OFF";
  }
  return "UNKNOWN";
}

Logger& Logger::get(std::string_view name) {
  auto& registry = Registry::instance();
  std::lock_guard lock(registry.mutex);
  return registry.getLocked(name);
}

void Logger::setLevel(Level level) { Registry::instance().level = static_cast<int>(level); }

Level Logger::level() const { return static_cast<Level>(Registry::instance().level.load()); }

bool Logger::isLoggable(Level level) const {
  // Off works only as a threshold: a record logged at that level is refused whatever the threshold
  // is.
  return static_cast<int>(level) >= Registry::instance().level.load() && level != Level::off;
}

void Logger::log(Level level, std::string_view message, std::string_view error, std::string_view stackTrace) {
  if (!isLoggable(level)) return;
  std::vector<std::shared_ptr<const Sink>> targets;
  {
    // Sinks are collected under the lock but called after its release, so a sink that looks up a
    // logger or logs does not deadlock. The shared pointers keep each function alive if it is
    // removed meanwhile.
    std::lock_guard lock(Registry::instance().mutex);
    for (const Logger* logger = this; logger != nullptr; logger = logger->parent_) {
      for (const auto& [id, sink] : logger->sinks_) targets.push_back(sink);
    }
  }
  if (targets.empty()) return;
  Record record{level, name_, std::string(message), std::string(error), std::string(stackTrace),
                std::chrono::system_clock::now()};
  for (const auto& sink : targets) (*sink)(record);
}

SinkId Logger::addSink(Sink sink) {
  auto& registry = Registry::instance();
  std::lock_guard lock(registry.mutex);
  SinkId id = registry.nextSink++;
  sinks_.emplace_back(id, std::make_shared<const Sink>(std::move(sink)));
  return id;
}

void Logger::removeSink(SinkId id) {
  std::lock_guard lock(Registry::instance().mutex);
  // Only this logger's own list is searched; an id given out by another logger, or one already
  // removed, changes nothing.
  std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

Capture::Capture(std::string_view loggerName) : logger_(Logger::get(loggerName)) {
  // The sink holds this object's address, so the capture must stay in place until its destructor
  // takes the sink off.
  id_ = logger_.addSink([this](const Record& record) {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
  });
}

Capture::~Capture() { logger_.removeSink(id_); }

std::vector<Record> Capture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> Capture::messages() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(records_.size());
  for (const auto& record : records_) out.push_back(record.message);
  return out;
}

bool Capture::contains(std::string_view message) const {
  std::lock_guard lock(mutex_);
  for (const auto& record : records_) {
    if (record.message == message) return true;
  }
  return false;
}

void Capture::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void debugPrint(std::string_view line) {
  // One call, one whole line, also from a background worker.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void attachConsoleSinkFromEnvironment() {
  const char* wanted = std::getenv("MURMEL_LOG");
  if (wanted == nullptr || *wanted == '\0') return;
  // Set only once the variable was found, so a call without it leaves a later call free to attach.
  static bool attached = false;
  if (attached) return;
  attached = true;
  std::string_view text(wanted);
  // The match is exact: "warning" gives warning, while "WARNING" or any unknown text gives fine.
  Level level = text == "severe" ? Level::severe : text == "warning" ? Level::warning : text == "info" ? Level::info : Level::fine;
  Logger::root().addSink([level](const Record& record) {
    if (record.level < level) return;
    std::fprintf(stderr, "%s %s: %s%s%s\n", std::string(levelName(record.level)).c_str(), record.loggerName.c_str(),
                 record.message.c_str(), record.error.empty() ? "" : " - ", record.error.c_str());
  });
}

}  // namespace murmel::log
