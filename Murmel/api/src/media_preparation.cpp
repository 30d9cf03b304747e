/*
 * Prepares pictures and videos for sending and hands a file's bytes to the media API. Both
 * converters first reserve an empty file in the process's one private folder, then fill it:
 * pictures are compressed on a worker thread, videos are written by a child process. The reserved
 * file is removed again when compression or ffmpeg fails. Uploading is a separate step that
 * converts nothing and checks no size: it reads the path it is given, takes the MIME type from the
 * extension and the category from the caller's media type.
 */
#include "murmel/api/media_preparation.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/promise.h"
#include "murmel/async/worker_pool.h"
#include "murmel/log/debug_print.h"
#include "murmel/log/logger.h"

namespace murmel::api {

namespace {

log::Logger& logger() { return log::Logger::get("MediaPreparation"); }

// A step of preparing a file: on the console for the developer, and in the log as before.
void console(const std::string& line) {
  logger().fine(line);
  log::debugPrint(line);
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A new empty file with a name of its own in the private folder.
std::filesystem::path uniqueFile(const std::string& prefix, const std::string& extension) {
  // The six X characters are the part g_mkstemp_full replaces, and it accepts them before a
  // suffix, so the extension survives. It edits the string in place, so name holds the real path
  // afterwards.
  std::string name = (mediaTempFolder() / (prefix + "XXXXXX." + extension)).string();
  const int fd = g_mkstemp_full(name.data(), O_RDWR, 0600);
  if (fd < 0) throw std::runtime_error("cannot create a file in " + mediaTempFolder().string());
  // Only the name is needed. The empty file stays on disk and keeps the name taken until the
  // converter writes to it.
  close(fd);
  return name;
}

// Maps a file extension to the name GdkPixbuf gives its saver. "jpg" and everything unknown become
// "jpeg".
std::string saverOf(const std::string& extension) {
  if (extension == "png") return "png";
  if (extension == "webp") return "webp";
  return "jpeg";
}

// Which savers exist depends on the GdkPixbuf modules installed, so the list is asked at run time.
// The list itself belongs to the caller, the formats in it do not: only the list nodes and the
// copied names are freed.
bool canSave(const std::string& type) {
  bool found = false;
  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* f = formats; f != nullptr; f = f->next) {
    auto* format = static_cast<GdkPixbufFormat*>(f->data);
    gchar* name = gdk_pixbuf_format_get_name(format);
    if (type == name && gdk_pixbuf_format_is_writable(format)) found = true;
    g_free(name);
  }
  g_slist_free(formats);
  return found;
}

// Gives the encoded bytes, or an empty string when the saver fails; compressImage treats empty as
// not fitting. For PNG, quality is ignored and the strongest compression level, 9, is used.
std::string encode(GdkPixbuf* pixbuf, const std::string& type, int quality) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  gboolean ok = FALSE;
  const std::string q = std::to_string(quality);
  if (type == "jpeg" || type == "webp") {
    ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type.c_str(), &error, "quality", q.c_str(), nullptr);
  } else {
    ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type.c_str(), &error, "compression", "9", nullptr);
  }
  if (!ok) {
    g_clear_error(&error);
    return {};
  }
  // The buffer was allocated by GLib, so it is copied into the string and released with g_free.
  std::string out(buffer, size);
  g_free(buffer);
  return out;
}

}  // namespace

std::optional<std::string> mimeTypeFromPath(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: in "dir.d/file" the dot is at 3 and the slash
  // at 5, so the path has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  const std::string extension = lowerAscii(path.substr(dot + 1));
  if (extension.empty()) return std::nullopt;
  gboolean uncertain = FALSE;
  // Only a made-up name with the extension is passed, and no data, so the file is never opened and
  // need not exist. A guess GIO marks as uncertain counts as unknown.
  gchar* type = g_content_type_guess(("file." + extension).c_str(), nullptr, 0, &uncertain);
  std::optional<std::string> mime;
  if (type != nullptr && !uncertain) {
    gchar* m = g_content_type_get_mime_type(type);
    if (m != nullptr) mime = m;
    g_free(m);
  }
  g_free(type);
  return mime;
}

std::optional<data::MediaType> mediaTypeFromPath(const std::string& path) {
  const auto mime = mimeTypeFromPath(path);
  if (!mime) return std::nullopt;
  if (mime->starts_with("video")) return data::MediaType::video;
  // Must come before the general image test, since "image/gif" also starts with "image".
  if (*mime == "image/gif") return data::MediaType::gif;
  if (mime->starts_with("image")) return data::MediaType::image;
  return std::nullopt;
}

std::filesystem::path mediaTempFolder() {
  static std::once_flag once;
  static std::filesystem::path folder;
  // If the folder cannot be made, the exception leaves call_once without setting the flag, so the
  // next call tries again.
  std::call_once(once, [] {
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("murmel-media-XXXXXX", &error);  // mode 0700
    if (made == nullptr) {
      const std::string why = error ? error->message : "unknown";
      g_clear_error(&error);
      throw std::runtime_error("cannot make a private folder for media: " + why);
    }
    folder = made;
    g_free(made);
  });
  if (folder.empty()) throw std::runtime_error("no private folder for media");
  return folder;
}

std::string compressImage(const std::string& path, const std::string& extension, std::int64_t maxBytes) {
  GError* error = nullptr;
  GdkPixbuf* original = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (original == nullptr) {
    g_clear_error(&error);
    return {};
  }
  std::string type = saverOf(lowerAscii(extension));
  // Falls back to JPEG before the transparency test below, so that a picture meant for a missing
  // WebP saver is flattened too.
  if (!canSave(type)) type = "jpeg";
  if (type == "jpeg" && gdk_pixbuf_get_has_alpha(original)) {
    // JPEG has no transparency: flatten on white.
    GdkPixbuf* flat = gdk_pixbuf_composite_color_simple(original, gdk_pixbuf_get_width(original),
                                                        gdk_pixbuf_get_height(original), GDK_INTERP_BILINEAR, 255, 1,
                                                        0xFFFFFF, 0xFFFFFF);
    g_object_unref(original);
    original = flat;
  }
  std::string out;
  // A second reference, so that current and original can be released independently although they
  // start as the same picture.
  GdkPixbuf* current = GDK_PIXBUF(g_object_ref(original));
  // Each round tries one size, at falling quality, and then shrinks to four fifths: a width of 400
  // goes to 320, 256, 204 and so on, rounded down. When twelve sizes have not fitted, the result
  // is empty.
  for (int round = 0; round < 12 && current != nullptr; ++round) {
    for (int quality : {90, 75, 60}) {
      out = encode(current, type, quality);
      if (!out.empty() && static_cast<std::int64_t>(out.size()) <= maxBytes) break;
      if (type == "png") break;  // the quality setting does not apply
    }
    if (!out.empty() && static_cast<std::int64_t>(out.size()) <= maxBytes) break;
    // Drops the oversized result, so that it is not returned if this was the last round.
    out.clear();
    const int w = std::max(1, gdk_pixbuf_get_width(current) * 4 / 5);
    const int h = std::max(1, gdk_pixbuf_get_height(current) * 4 / 5);
    // Scales from the original rather than from the last copy, so that blur does not build up over
    // the rounds. The lower bound of 1 above keeps the size valid for very narrow pictures.
    GdkPixbuf* smaller = gdk_pixbuf_scale_simple(original, w, h, GDK_INTERP_BILINEAR);
    g_object_unref(current);
    current = smaller;
  }
  if (current != nullptr) g_object_unref(current);
  g_object_unref(original);
  return out;
}

async::Task<std::optional<std::filesystem::path>> convertImage(std::string path, std::string extension) {
  if (path.empty()) co_return std::nullopt;
  const std::filesystem::path destination = uniqueFile("media_image_", extension);
  console("converting image from: " + path + " to destinationPath: " + destination.string());
  std::error_code unreadable;
  // The error-code form does not throw: for an unreadable path the console line shows 0 bytes, and
  // the failure surfaces as an empty result from compressImage.
  const std::uintmax_t size = std::filesystem::file_size(path, unreadable);
  console("compression starts with " + std::to_string(unreadable ? 0 : size) + " bytes");
  // The job holds its own copies of path and extension, because it runs on another thread.
  auto job = [path, extension] { return compressImage(path, extension, kMaxImageBytes); };
  std::string bytes = co_await async::WorkerPool::shared().run(std::move(job));
  console("compression ended with " + std::to_string(bytes.size()) + " bytes");
  if (bytes.empty()) {
    std::filesystem::remove(destination);
    co_return std::nullopt;
  }
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) co_return std::nullopt;
  co_return destination;
}

std::vector<std::string> ffmpegArguments(const std::string& source, const std::string& destination,
                                         const std::string& program) {
  // "-y" is needed because the destination already exists as the reserved empty file. The commas
  // inside the expressions are escaped, as a bare comma would end the filter. For 1920 × 1080 the
  // width is min(1920*720/1080, 1280) = 1280 and the height min(720, 1080*1280/1920) = 720. A
  // smaller clip is enlarged: 320 × 240 becomes 960 × 720.
  return {program, "-y",  "-i",  source, "-c:v", "h264", "-c:a", "aac", "-ac", "2", "-r", "30", "-filter:v",
          "scale=if(lt(dar\\,1)\\,min(iw*1280/ih\\,720)\\,min(iw*720/ih\\,1280)):"
          "if(lt(dar\\,1)\\,min(1280\\,ih*720/iw)\\,min(720\\,ih*1280/iw))",
          destination};
}

async::Task<std::optional<std::filesystem::path>> convertVideo(std::string path, std::string extension,
                                                              std::string program) {
  const std::filesystem::path destination = uniqueFile("media_video_", extension);
  console("converting video from: " + path + " to destinationPath: " + destination.string());
  const auto arguments = ffmpegArguments(path, destination.string(), program);
  // The entries point into the strings of arguments, which must stay unchanged until the process
  // is started. The list has to end with a null pointer.
  std::vector<const gchar*> argv;
  for (const auto& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(
      argv.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      &error);
  if (process == nullptr) {
    const std::string why = error ? error->message : "unknown";
    g_clear_error(&error);
    std::filesystem::remove(destination);
    throw std::runtime_error("cannot start " + program + ": " + why);
  }
  async::Promise<int> finished;
  // The callback gets a heap copy of the promise and owns it: the unique_ptr there frees it on
  // each path.
  auto* pending = new async::Promise<int>(finished);
  g_subprocess_wait_async(
      process, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<async::Promise<int>> promise(static_cast<async::Promise<int>*>(data));
        auto* sub = G_SUBPROCESS(source);
        GError* waitError = nullptr;
        if (!g_subprocess_wait_finish(sub, result, &waitError)) {
          g_clear_error(&waitError);
          promise->setValue(-1);
          return;
        }
        // A process ended by a signal has no exit status; it is reported as -1, like a failed
        // wait, and so counts as a failure below.
        promise->setValue(g_subprocess_get_if_exited(sub) ? g_subprocess_get_exit_status(sub) : -1);
      },
      pending);
  auto future = finished.future();
  const int code = co_await future;
  g_object_unref(process);
  console("conversion done with result code: " + std::to_string(code));
  if (code != 0) {
    std::filesystem::remove(destination);
    co_return std::nullopt;
  }
  co_return destination;
}

async::Task<std::optional<std::string>> MediaUploadService::upload(std::string path, data::MediaType type,
                                                                  Progress onProgress) const {
  // Runs on the worker with its own copy of the path. A file that cannot be opened throws there,
  // and the error reaches the caller through the co_await.
  auto read = [path] {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  std::string bytes = co_await async::WorkerPool::shared().run(std::move(read));
  const auto mime = mimeTypeFromPath(path);
  // Checked before the client is requested, so an empty file or unknown extension needs no
  // session.
  if (bytes.empty() || !mime) co_return std::nullopt;
  tarvix::TarvixClient client = co_await twitterApiV3(container_);
  const char* category = type == data::MediaType::video ? tarvix::api::kTweetVideo
                         : type == data::MediaType::gif ? tarvix::api::kTweetGif
                                                        : tarvix::api::kTweetImage;
  tarvix::api::MediaUploadOptions options;
  if (onProgress) {
    options.onProgress = [onProgress](std::size_t sent, std::size_t total) {
      // An empty total counts as complete, which avoids dividing by zero. Otherwise 1 MiB sent of
      // 4 MiB is reported as 0.25.
      onProgress(total == 0 ? 1.0 : static_cast<double>(sent) / static_cast<double>(total));
    };
  }
  co_return co_await client.getMediaApi().upload(std::move(bytes), *mime, category, options);
}

// The service keeps a reference to the container, so a shared pointer held elsewhere must not be
// used once the container is gone.
const state::Provider<std::shared_ptr<MediaUploadService>> mediaUploadServiceProvider(
    [](state::Ref& ref) { return std::make_shared<MediaUploadService>(ref.container()); },
    {.name = "MediaUploadService"});

}  // namespace murmel::api
