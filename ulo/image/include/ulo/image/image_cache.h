#pragma once
// The two caches of the image layer.
//
// ImageMemoryCache keeps decoded pictures (by URL and decoded size) up to a number of bytes of pixel
// data, evicting the least recently used. UI thread only.
//
// ImageDiskCache keeps the raw bytes of fetched pictures as files in one folder (in the data folder),
// named by the SHA-256 of the URL, up to a number of bytes on disk; writing beyond the bound evicts the
// files used least recently (by modification time, which a read refreshes). A running total of the bytes
// stored spares a walk over the folder on every write. No file longer than a picture may be
// (kMaxPictureFileBytes) is written or read, whatever the bound. Its calls do file work: run them on the worker
// pool. Thread-safe.

#include <gdkmm/pixbuf.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace ulo {

class ImageMemoryCache {
 public:
  explicit ImageMemoryCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  [[nodiscard]] Glib::RefPtr<Gdk::Pixbuf> get(const std::string& key);
  void put(const std::string& key, const Glib::RefPtr<Gdk::Pixbuf>& picture);
  void clear();

  [[nodiscard]] std::size_t bytes() const { return bytes_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] static std::size_t bytesOf(const Glib::RefPtr<Gdk::Pixbuf>& picture);

 private:
  struct Entry {
    std::string key;
    Glib::RefPtr<Gdk::Pixbuf> picture;
    std::size_t bytes;
  };
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

class ImageDiskCache {
 public:
  // An empty `folder` keeps nothing on disk (reads find nothing, writes are dropped).
  ImageDiskCache(std::filesystem::path folder, std::uintmax_t maxBytes);

  [[nodiscard]] std::optional<std::string> read(const std::string& url);
  void write(const std::string& url, const std::string& bytes);
  void remove(const std::string& url);
  void clear();

  [[nodiscard]] std::uintmax_t bytesOnDisk();
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  [[nodiscard]] std::filesystem::path fileFor(const std::string& url) const;

 private:
  void evict();
  [[nodiscard]] std::uintmax_t scanTotal() const;

  std::filesystem::path folder_;
  std::uintmax_t maxBytes_;
  std::optional<std::uintmax_t> total_;  // bytes of the finished files; read from the folder at the first write
  std::mutex mutex_;
};

}  // namespace ulo
