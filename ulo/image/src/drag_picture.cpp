#include "ulo/image/drag_picture.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace ulo {
namespace {

// The name comes from the picture's address. Format controls (a right-to-left override, zero-width
// characters) would change how it shows where the file is dropped: they are taken out; bytes that are
// no character stay as they are.
std::string withoutFormatControls(const std::string& name) {
  std::string out;
  const char* end = name.data() + name.size();
  for (const char* at = name.data(); at < end;) {
    const gunichar c = g_utf8_get_char_validated(at, end - at);
    const bool character = c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2);
    const char* next = character ? g_utf8_next_char(at) : at + 1;
    if (!character || g_unichar_type(c) != G_UNICODE_FORMAT) out.append(at, next);
    at = next;
  }
  return out;
}

}  // namespace

murmel::async::Task<DragPicture> makeDragPicture(murmel::async::WorkerPool& pool, Glib::RefPtr<Gdk::Pixbuf> picture,
                                                 std::string name) {
  auto make = [picture = std::move(picture), name = withoutFormatControls(name)]() mutable {
    DragPicture made;
    gchar* buffer = nullptr;
    gsize size = 0;
    if (picture && gdk_pixbuf_save_to_buffer(picture->gobj(), &buffer, &size, "png", nullptr, nullptr)) {
      made.png.assign(buffer, size);
      g_free(buffer);
    }
    picture.reset();  // the last reference may go here, off the window's thread
    if (made.png.empty()) return made;
    // A folder of its own (0700) in the temporary folder, so nobody else can put anything under the name.
    gchar* dir = g_dir_make_tmp("murmel-drag-XXXXXX", nullptr);
    if (dir == nullptr) return made;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    gchar* path = g_build_filename(dir, (name + ".png").c_str(), nullptr);
    g_free(dir);
    if (g_file_set_contents(path, made.png.data(), static_cast<gssize>(made.png.size()), nullptr)) made.file = path;
    g_free(path);
    return made;
  };
  co_return co_await pool.run(std::move(make));
}

void removeDragFile(const std::string& file) {
  if (file.empty()) return;
  g_remove(file.c_str());
  gchar* dir = g_path_get_dirname(file.c_str());
  g_rmdir(dir);
  g_free(dir);
}

}  // namespace ulo
