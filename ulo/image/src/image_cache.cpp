#include "ulo/image/image_cache.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "murmel/prefs/atomic_file.h"
#include "ulo/image/picture_decoder.h"

namespace ulo {

std::size_t ImageMemoryCache::bytesOf(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  if (!picture) return 0;
  return static_cast<std::size_t>(picture->get_rowstride()) * static_cast<std::size_t>(picture->get_height());
}

Glib::RefPtr<Gdk::Pixbuf> ImageMemoryCache::get(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return {};
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->picture;
}

void ImageMemoryCache::put(const std::string& key, const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  if (auto it = index_.find(key); it != index_.end()) {
    bytes_ -= it->second->bytes;
    entries_.erase(it->second);
    index_.erase(it);
  }
  const std::size_t size = bytesOf(picture);
  if (!picture || size > maxBytes_) return;  // larger than the whole cache: shown, not kept
  entries_.push_front({key, picture, size});
  index_[key] = entries_.begin();
  bytes_ += size;
  while (bytes_ > maxBytes_ && !entries_.empty()) {
    bytes_ -= entries_.back().bytes;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

void ImageMemoryCache::clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

ImageDiskCache::ImageDiskCache(std::filesystem::path folder, std::uintmax_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

std::filesystem::path ImageDiskCache::fileFor(const std::string& url) const {
  gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.c_str(), static_cast<gssize>(url.size()));
  std::filesystem::path file = folder_ / sum;
  g_free(sum);
  return file;
}

std::optional<std::string> ImageDiskCache::read(const std::string& url) {
  if (folder_.empty()) return std::nullopt;
  // Without the lock: a write puts a whole file in place by a rename and eviction unlinks, so an open
  // file reads whole either way, and one slow read never holds up every other picture. Only a regular
  // file no longer than a picture may be is read (see readFileIfExists): a pipe, a folder, a link or a
  // longer file planted under the name is a miss, fetched and written over like any other.
  const std::filesystem::path file = fileFor(url);
  const auto bound = static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes_, kMaxPictureFileBytes));
  std::optional<std::string> bytes;
  try {
    bytes = murmel::prefs::readFileIfExists(file, bound);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  // Used now, for eviction; the name itself, never what a link there would name.
  const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ::utimensat(AT_FDCWD, file.c_str(), now, AT_SYMLINK_NOFOLLOW);
  return bytes;
}

void ImageDiskCache::write(const std::string& url, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  // What a read would not take back is not written.
  if (folder_.empty() || bytes.size() > std::min<std::uintmax_t>(maxBytes_, kMaxPictureFileBytes)) return;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, error);
  const std::filesystem::path file = fileFor(url);
  if (!total_) total_ = scanTotal();
  const std::uintmax_t replaced = std::filesystem::is_regular_file(file, error) ? std::filesystem::file_size(file, error) : 0;
  // A whole file or none: a reader never sees half a picture.
  const std::filesystem::path temp = file.string() + ".part";
  // Made new, never through a link planted under the name, readable by the user only. What has the name
  // now (a write cut short by a crash, or such a link) is removed first: unlink removes a link itself.
  int fd = murmel::prefs::createPrivateFile(temp);
  if (fd < 0 && (errno == EEXIST || errno == ELOOP) && ::unlink(temp.c_str()) == 0) {
    fd = murmel::prefs::createPrivateFile(temp);
  }
  if (fd < 0) return;
  bool written = true;
  for (std::string_view rest = bytes; written && !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) written = false;
  if (!written) {
    std::filesystem::remove(temp, error);
    return;
  }
  std::filesystem::rename(temp, file, error);
  if (error) {
    std::filesystem::remove(temp, error);
    return;
  }
  // The running total spares a walk over the whole folder on every write; only going past the bound
  // walks it, to find the files used least recently.
  *total_ = *total_ - std::min(*total_, replaced) + bytes.size();
  if (*total_ > maxBytes_) evict();
}

void ImageDiskCache::remove(const std::string& url) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) return;
  const std::filesystem::path file = fileFor(url);
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) size = 0;
  if (std::filesystem::remove(file, error) && total_) *total_ -= std::min(*total_, size);
}

std::uintmax_t ImageDiskCache::scanTotal() const {
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() != ".part") total += entry.file_size(error);
  }
  return total;
}

std::uintmax_t ImageDiskCache::bytesOnDisk() {
  std::lock_guard lock(mutex_);
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (entry.is_regular_file(error)) total += entry.file_size(error);
  }
  return total;
}

void ImageDiskCache::evict() {
  struct File {
    std::filesystem::path path;
    std::uintmax_t size;
    std::filesystem::file_time_type used;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (!entry.is_regular_file(error) || entry.path().extension() == ".part") continue;
    File f{entry.path(), entry.file_size(error), entry.last_write_time(error)};
    total += f.size;
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
  for (const File& f : files) {
    if (total <= maxBytes_) break;
    if (std::filesystem::remove(f.path, error)) total -= f.size;
  }
  total_ = total;
}

void ImageDiskCache::clear() {
  std::lock_guard lock(mutex_);
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  total_ = 0;
}

}  // namespace ulo
