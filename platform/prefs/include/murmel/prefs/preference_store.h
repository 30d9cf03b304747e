#pragma once
// The key-value preference store: texts, integers, booleans and lists of texts under text keys, kept
// as one JSON object in a file of the data folder (mode 0600). The file is read once, at load; after
// that memory is the truth.
//
//   auto store = PreferenceStore::load(dataFolder / "preferences.json");
//   store->setBool("mediaTiled", false, [](bool written) { ... });  // memory changes at once
//   bool tiled = store->getBool("mediaTiled").value_or(true);
//
// Writes are atomic (temporary file, fsync, rename): an interrupted write leaves the old content.
// Changes made in one turn of the GLib main loop are written together at the next idle moment; each
// change's `done` callback then runs on the main context with whether the change reached the file.
// A failed write keeps the change in memory and is retried with the next change. Use the store from
// the main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace murmel::prefs {

using StringList = std::vector<std::string>;

class PreferenceStore : public std::enable_shared_from_this<PreferenceStore> {
 public:
  using Done = std::function<void(bool written)>;

  // A missing file gives an empty store. A file that is not a JSON object is moved aside (kept, with
  // ".corrupt-" and a time stamp added to its name) and the store starts empty; when it cannot be moved
  // (the folder is not writable) the store starts empty all the same. Values of kinds this store does
  // not handle are kept as they are and written back unchanged, byte for byte, however deeply nested:
  // whatever can be read can be written.
  [[nodiscard]] static std::shared_ptr<PreferenceStore> load(const std::filesystem::path& file);

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // The stored value, or none when the key is absent. A value of another type (a hand-edited file, an
  // older version) reads as absent too; the first such read of a key is logged, naming the key only.
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const;
  [[nodiscard]] std::optional<std::int64_t> getInt(std::string_view key) const;
  [[nodiscard]] std::optional<bool> getBool(std::string_view key) const;
  [[nodiscard]] std::optional<StringList> getStringList(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const;
  [[nodiscard]] std::vector<std::string> keys() const;

  void setString(std::string_view key, std::string value, Done done = {});
  void setInt(std::string_view key, std::int64_t value, Done done = {});
  void setBool(std::string_view key, bool value, Done done = {});
  void setStringList(std::string_view key, StringList value, Done done = {});
  void remove(std::string_view key, Done done = {});

  // Runs `listener` with the key after every change in memory (a set, even to the same value, or a
  // removal), on the thread that made it, until the returned handle is dropped. Settings that views
  // show follow the store through this.
  using Listener = std::function<void(std::string_view key)>;
  [[nodiscard]] std::shared_ptr<void> listen(Listener listener);

  // Writes pending changes now (their callbacks run before it returns). Whether the file holds them.
  bool flush();
  [[nodiscard]] bool hasPendingWrite() const { return !waiting_.empty() || dirty_; }

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  struct RawJson {
    std::string text;  // a value of a kind we do not handle, kept verbatim
  };
  using Entry = std::variant<std::string, std::int64_t, bool, StringList, RawJson>;

  explicit PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}
  void parse(std::string_view json);
  [[nodiscard]] std::string serialize() const;
  void change(std::string_view key, std::optional<Entry> entry, Done done);
  void scheduleWrite();
  template <class T>
  [[nodiscard]] std::optional<T> get(std::string_view key, const char* kind) const;
  void warnWrongType(std::string_view key, const char* kind) const;

  std::filesystem::path file_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<Done> waiting_;
  bool dirty_ = false;  // memory differs from the file
  bool writeScheduled_ = false;
  mutable std::set<std::string, std::less<>> wronglyTyped_;  // keys already logged
  std::map<std::size_t, std::shared_ptr<Listener>> listeners_;
  std::size_t nextListener_ = 0;
};

}  // namespace murmel::prefs
