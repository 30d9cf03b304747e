#include "murmel/prefs/preference_store.h"

#include <glib.h>
#include <simdjson.h>

#include <boost/json.hpp>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"

namespace murmel::prefs {
namespace {

log::Logger& logger() {
  return log::Logger::get("PreferenceStore");
}

simdjson::dom::parser& parser() {
  thread_local simdjson::dom::parser instance;
  return instance;
}

struct WriteJob {
  std::weak_ptr<PreferenceStore> store;
};

gboolean runWrite(gpointer data) {
  if (auto store = static_cast<WriteJob*>(data)->store.lock()) store->flush();
  return G_SOURCE_REMOVE;
}

void deleteJob(gpointer data) {
  delete static_cast<WriteJob*>(data);
}

}  // namespace

std::shared_ptr<PreferenceStore> PreferenceStore::load(const std::filesystem::path& file) {
  std::shared_ptr<PreferenceStore> store(new PreferenceStore(file));
  removeStaleTemporaries(file);
  const auto contents = readFileIfExists(file);
  if (!contents) return store;
  restrictToOwner(file);
  try {
    store->parse(*contents);
  } catch (const std::exception& error) {
    store->entries_.clear();
    if (const auto aside = setAside(file)) {
      logger().severe("the preference file cannot be read; it was kept as " + aside->string(), error.what());
    } else {
      logger().severe("the preference file cannot be read, nor moved aside; starting without preferences",
                      error.what());
    }
  }
  return store;
}

PreferenceStore::~PreferenceStore() {
  if (hasPendingWrite()) flush();
}

void PreferenceStore::parse(std::string_view json) {
  simdjson::padded_string padded(json);
  simdjson::dom::object object;
  if (auto error = parser().parse(padded).get_object().get(object)) {
    throw std::runtime_error(std::string("not a JSON object: ") + simdjson::error_message(error));
  }
  for (auto field : object) {
    const std::string key(field.key);
    const simdjson::dom::element value = field.value;
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
      case Type::STRING:
        entries_.insert_or_assign(key, std::string(value.get_string().value()));
        continue;
      case Type::INT64:
        entries_.insert_or_assign(key, value.get_int64().value());
        continue;
      case Type::BOOL:
        entries_.insert_or_assign(key, value.get_bool().value());
        continue;
      case Type::ARRAY: {
        StringList list;
        bool allText = true;
        simdjson::dom::array array;
        if (value.get_array().get(array)) break;
        for (simdjson::dom::element item : array) {
          std::string_view text;
          if (item.get_string().get(text)) {
            allText = false;
            break;
          }
          list.emplace_back(text);
        }
        if (allText) {
          entries_.insert_or_assign(key, std::move(list));
          continue;
        }
        break;
      }
      default:
        break;
    }
    entries_.insert_or_assign(key, RawJson{simdjson::minify(value)});
  }
}

std::string PreferenceStore::serialize() const {
  // Values kept verbatim go out as they came in: parsing them again would bring a second, smaller depth
  // limit, and one deep value would then stop every later write.
  std::string out = "{";
  for (const auto& [key, entry] : entries_) {
    if (out.size() > 1) out += ',';
    out += boost::json::serialize(boost::json::string(key));
    out += ':';
    if (const auto* text = std::get_if<std::string>(&entry)) {
      out += boost::json::serialize(boost::json::string(*text));
    } else if (const auto* number = std::get_if<std::int64_t>(&entry)) {
      out += std::to_string(*number);
    } else if (const auto* flag = std::get_if<bool>(&entry)) {
      out += *flag ? "true" : "false";
    } else if (const auto* list = std::get_if<StringList>(&entry)) {
      boost::json::array array;
      for (const auto& item : *list) array.emplace_back(boost::json::string(item));
      out += boost::json::serialize(array);
    } else {
      out += std::get<RawJson>(entry).text;
    }
  }
  out += '}';
  return out;
}

template <class T>
std::optional<T> PreferenceStore::get(std::string_view key, const char* kind) const {
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  if (const auto* value = std::get_if<T>(&found->second)) return *value;
  warnWrongType(key, kind);
  return std::nullopt;
}

void PreferenceStore::warnWrongType(std::string_view key, const char* kind) const {
  if (!wronglyTyped_.emplace(key).second) return;
  logger().warning("the preference \"" + std::string(key) + "\" is not " + kind + "; it reads as absent");
}

std::optional<std::string> PreferenceStore::getString(std::string_view key) const {
  return get<std::string>(key, "a text");
}
std::optional<std::int64_t> PreferenceStore::getInt(std::string_view key) const {
  return get<std::int64_t>(key, "an integer");
}
std::optional<bool> PreferenceStore::getBool(std::string_view key) const {
  return get<bool>(key, "a boolean");
}
std::optional<StringList> PreferenceStore::getStringList(std::string_view key) const {
  return get<StringList>(key, "a list of texts");
}

bool PreferenceStore::contains(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::vector<std::string> PreferenceStore::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) out.push_back(key);
  return out;
}

void PreferenceStore::setString(std::string_view key, std::string value, Done done) {
  change(key, Entry(std::move(value)), std::move(done));
}
void PreferenceStore::setInt(std::string_view key, std::int64_t value, Done done) {
  change(key, Entry(value), std::move(done));
}
void PreferenceStore::setBool(std::string_view key, bool value, Done done) {
  change(key, Entry(value), std::move(done));
}
void PreferenceStore::setStringList(std::string_view key, StringList value, Done done) {
  change(key, Entry(std::move(value)), std::move(done));
}
void PreferenceStore::remove(std::string_view key, Done done) {
  change(key, std::nullopt, std::move(done));
}

void PreferenceStore::change(std::string_view key, std::optional<Entry> entry, Done done) {
  if (entry) {
    entries_.insert_or_assign(std::string(key), std::move(*entry));
  } else if (auto found = entries_.find(key); found != entries_.end()) {
    entries_.erase(found);
  }
  dirty_ = true;
  waiting_.push_back(std::move(done));
  scheduleWrite();
  // A listener may drop its own handle, or others, while it runs.
  std::vector<std::weak_ptr<Listener>> listeners;
  listeners.reserve(listeners_.size());
  for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  for (const auto& weak : listeners) {
    if (auto listener = weak.lock()) (*listener)(key);
  }
}

std::shared_ptr<void> PreferenceStore::listen(Listener listener) {
  const std::size_t id = nextListener_++;
  listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
  return std::shared_ptr<void>(nullptr, [store = weak_from_this(), id](void*) {
    if (auto alive = store.lock()) alive->listeners_.erase(id);
  });
}

void PreferenceStore::scheduleWrite() {
  if (writeScheduled_) return;
  writeScheduled_ = true;
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, runWrite, new WriteJob{weak_from_this()}, deleteJob);
  GMainContext* context = g_main_context_ref_thread_default();
  g_source_attach(source, context);
  g_main_context_unref(context);
  g_source_unref(source);
}

bool PreferenceStore::flush() {
  writeScheduled_ = false;
  bool written = true;
  if (dirty_) {
    try {
      writeFileAtomically(file_, serialize(), 0600);
      dirty_ = false;
    } catch (const std::exception& error) {
      written = false;
      logger().warning("cannot write the preference file " + file_.string(), error.what());
    }
  }
  auto callbacks = std::move(waiting_);
  waiting_.clear();
  for (auto& done : callbacks) {
    if (done) done(written);
  }
  return written;
}

}  // namespace murmel::prefs
