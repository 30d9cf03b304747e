/*
 * Holds preferences in memory as typed entries and mirrors them to one JSON file. Loading parses
 * the file, or moves an unreadable one aside and starts empty. The setters and remove go through
 * change, which updates memory, queues the callback, schedules one idle write and then tells the
 * listeners. flush serializes the entries, replaces the file and passes the outcome to the queued
 * callbacks. Members of a kind without a getter are kept as JSON text, so that a later write does
 * not lose them. Nothing here takes a lock, so a store must not be used from two threads at once.
 */
#include "murmel/prefs/preference_store.h"

#include <glib.h>
#include <simdjson.h>

#include <boost/json.hpp>

#include <algorithm>
#include <utility>
#include <vector>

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

// The length of the JSON number at `at`, or 0 when none starts there.
std::size_t numberLength(std::string_view text, std::size_t at) {
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = at;
  if (i < text.size() && text[i] == '-') ++i;
  if (!digit(i)) return 0;
  // JSON allows no digit after a leading 0, so 01 gives length 1; setNumbersAside then turns it
  // into 00, which the parser still rejects.
  if (text[i] == '0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  if (i < text.size() && text[i] == '.') {
    if (!digit(++i)) return 0;
    while (digit(i)) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) return 0;
    while (digit(i)) ++i;
  }
  return i - at;
}

// The file with every number written as a 0 padded with spaces to the number's length, so that a parser
// which stops at a number it cannot hold checks all the rest; and where each member's value of the
// outer object lies in the file, in order.
struct NumbersAside {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> values;  // begin, end
};

// One scan that tracks strings and depth but checks no grammar; the parse of the result does that.
// {"a":12,"b":1e400} gives the ranges 5 to 7 and 12 to 17, and both numbers become a 0 with
// spaces, so offsets stay the same in both texts.
NumbersAside setNumbersAside(std::string_view json) {
  NumbersAside out{std::string(json), {}};
  constexpr std::size_t none = std::string_view::npos;
  int depth = 0;
  bool inString = false;
  bool valueNext = false;
  std::size_t valueBegin = none;
  std::size_t lastEnd = 0;  // just past the last token
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
        lastEnd = i + 1;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // Runs before the quote check below, so that a text value gets its start recorded too.
    if (depth == 1 && valueNext) {
      valueBegin = i;
      valueNext = false;
    }
    // Tested before depth changes: the outer } is still at depth 1, while one that closes a nested
    // object is at 2 or more. lastEnd leaves out blanks before the comma.
    const bool closesMember = (c == ',' && depth == 1) || (c == '}' && depth == 1);
    if (closesMember && valueBegin != none) {
      out.values.emplace_back(valueBegin, lastEnd);
      valueBegin = none;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (c == ':' && depth == 1) valueNext = true;
    if (c == '-' || (c >= '0' && c <= '9')) {
      if (const std::size_t length = numberLength(json, i); length > 0) {
        out.text[i] = '0';
        std::fill_n(out.text.begin() + static_cast<std::ptrdiff_t>(i) + 1, length - 1, ' ');
        i += length - 1;
      }
    }
    lastEnd = i + 1;
  }
  return out;
}

// The weak pointer keeps a pending write from prolonging the store's life.
struct WriteJob {
  std::weak_ptr<PreferenceStore> store;
};

gboolean runWrite(gpointer data) {
  // The locked pointer holds the store until flush returns, even if a callback drops the last
  // other owner.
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
  try {
    // A named pipe, a link or a folder at the name is refused as unreadable, never waited on or followed.
    const auto contents = readFileIfExists(file);
    if (!contents) return store;
    restrictToOwner(file);
    store->parse(*contents);
  } catch (const std::exception& error) {
    store->entries_.clear();
    // Moving the file away keeps the next write from replacing it.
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
  // The idle job can no longer lock a store that is being destroyed, so waiting changes are
  // written here.
  if (hasPendingWrite()) flush();
}

// Stores the members of the outer object; with a repeated key the last value wins. Only a number
// error leads to the second pass; any other parse error throws, and load then sets the file aside.
void PreferenceStore::parse(std::string_view json) {
  const auto keep = [this](std::string key, simdjson::dom::element value) {
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
      case Type::STRING:
        entries_.insert_or_assign(std::move(key), std::string(value.get_string().value()));
        return;
      case Type::INT64:
        entries_.insert_or_assign(std::move(key), value.get_int64().value());
        return;
      case Type::BOOL:
        entries_.insert_or_assign(std::move(key), value.get_bool().value());
        return;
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
          entries_.insert_or_assign(std::move(key), std::move(list));
          return;
        }
        break;
      }
      // Doubles, nulls, objects and integers above the signed 64-bit range, such as
      // 18446744073709551615, end up as raw text.
      default:
        break;
    }
    entries_.insert_or_assign(std::move(key), RawJson{simdjson::minify(value)});
  };
  simdjson::padded_string padded(json);
  simdjson::dom::object object;
  const auto error = parser().parse(padded).get_object().get(object);
  if (error != simdjson::NUMBER_ERROR) {
    if (error) throw std::runtime_error(std::string("not a JSON object: ") + simdjson::error_message(error));
    for (auto field : object) keep(std::string(field.key), field.value);
    return;
  }
  // A number beyond what a 64-bit integer or a double holds (the file is edited by hand): every other
  // value is read, and a member holding such a number is kept as it stands, its key reading as absent.
  const NumbersAside aside = setNumbersAside(json);
  simdjson::padded_string checked(aside.text);
  if (auto structure = parser().parse(checked).get_object().get(object)) {
    throw std::runtime_error(std::string("not a JSON object: ") + simdjson::error_message(structure));
  }
  // A second parser, because parsing a member with the shared one would invalidate object while
  // the loop walks it.
  simdjson::dom::parser memberParser;
  // Fields come in file order, repeated keys included, so the nth field belongs to the nth range.
  std::size_t index = 0;
  for (auto field : object) {
    if (index == aside.values.size()) throw std::runtime_error("not a JSON object: members out of step");
    const auto [begin, end] = aside.values[index++];
    const std::string_view text = json.substr(begin, end - begin);
    simdjson::padded_string member(text);
    simdjson::dom::element value;
    // A member that parses alone is stored by its type, as 7 is; one such as [ 1, 1e400 ] fails
    // and is kept as [1,1e400].
    if (!memberParser.parse(member).get(value)) {
      keep(std::string(field.key), value);
      continue;
    }
    std::string minified(text.size(), '\0');
    std::size_t length = 0;
    if (simdjson::minify(text.data(), text.size(), minified.data(), length)) {
      minified.assign(text);
    } else {
      minified.resize(length);
    }
    entries_.insert_or_assign(std::string(field.key), RawJson{std::move(minified)});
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

// An absent key and a value of another kind both give nullopt; the latter stays stored, and
// contains still reports it.
template <class T>
std::optional<T> PreferenceStore::get(std::string_view key, const char* kind) const {
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  if (const auto* value = std::get_if<T>(&found->second)) return *value;
  warnWrongType(key, kind);
  return std::nullopt;
}

void PreferenceStore::warnWrongType(std::string_view key, const char* kind) const {
  // emplace reports false for a key seen before, so a key is logged once per store, whatever kind
  // is asked for. The value is left out of the message.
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

// Memory changes before the listeners run, so they read the new value. Removing an absent key
// still queues a write and notifies.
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
  // Listeners erased during the loop fail to lock and are skipped; a locked one stays alive while
  // it runs.
  for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  for (const auto& weak : listeners) {
    if (auto listener = weak.lock()) (*listener)(key);
  }
}

std::shared_ptr<void> PreferenceStore::listen(Listener listener) {
  const std::size_t id = nextListener_++;
  listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
  // The handle points to no object and tests as null; its deleter still runs when the last copy
  // goes. Ids count upwards, so a handle does not erase another listener.
  return std::shared_ptr<void>(nullptr, [store = weak_from_this(), id](void*) {
    if (auto alive = store.lock()) alive->listeners_.erase(id);
  });
}

void PreferenceStore::scheduleWrite() {
  // Further changes before the write join the source already waiting.
  if (writeScheduled_) return;
  writeScheduled_ = true;
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, runWrite, new WriteJob{weak_from_this()}, deleteJob);
  // The job goes to the main context that is the calling thread's default, so that context's loop
  // must run for the write to happen.
  GMainContext* context = g_main_context_ref_thread_default();
  g_source_attach(source, context);
  g_main_context_unref(context);
  g_source_unref(source);
}

bool PreferenceStore::flush() {
  // Cleared first, so that a change made by a callback below schedules a write of its own.
  writeScheduled_ = false;
  bool written = true;
  if (dirty_) {
    try {
      writeFileAtomically(file_, serialize(), 0600);
      // After a failure dirty_ stays true, and the next flush tries again with the whole content.
      dirty_ = false;
    } catch (const std::exception& error) {
      written = false;
      logger().warning("cannot write the preference file " + file_.string(), error.what());
    }
  }
  // Moved out first, because a callback may call a setter, which appends to waiting_.
  auto callbacks = std::move(waiting_);
  waiting_.clear();
  for (auto& done : callbacks) {
    if (done) done(written);
  }
  return written;
}

}  // namespace murmel::prefs
