// A picture dragged out of the window: its PNG and its file are made on a worker while the window's
// thread goes on, and hold the picture exactly.

#include "ulo/image/drag_picture.h"

#include <gdkmm/pixbufloader.h>
#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <vector>

#include "murmel/testing/main_loop.h"

namespace ulo {
namespace {

const bool kWrappers = (Gtk::Main::init_gtkmm_internals(), true);

// A picture whose every pixel differs from its neighbours, so a changed encode shows.
Glib::RefPtr<Gdk::Pixbuf> pattern(int width, int height) {
  auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, width, height);
  guint8* pixels = picture->get_pixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      guint8* p = pixels + y * picture->get_rowstride() + x * 4;
      p[0] = static_cast<guint8>(x * 7 + y);
      p[1] = static_cast<guint8>(y * 3);
      p[2] = static_cast<guint8>(x ^ y);
      p[3] = static_cast<guint8>(128 + (x + y) % 128);
    }
  }
  return picture;
}

bool samePixels(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
  if (a->get_width() != b->get_width() || a->get_height() != b->get_height() || a->get_has_alpha() != b->get_has_alpha()) {
    return false;
  }
  const int row = a->get_width() * a->get_n_channels();
  for (int y = 0; y < a->get_height(); ++y) {
    if (std::memcmp(a->get_pixels() + y * a->get_rowstride(), b->get_pixels() + y * b->get_rowstride(), row) != 0) {
      return false;
    }
  }
  return true;
}

TEST(DragPicture, ThePngAndItsFileAreMadeOnAWorkerAndHoldThePictureExactly) {
  ASSERT_TRUE(kWrappers);
  murmel::async::WorkerPool pool(1);
  // The only worker is busy until released: whatever the drag needs of it waits, the window's thread does not.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  pool.post(std::weak_ptr<void>(), [gate] { gate.wait(); return 0; }, [](int) {});
  const auto picture = pattern(1200, 800);

  std::optional<murmel::async::Outcome<DragPicture>> made;
  murmel::async::start(makeDragPicture(pool, picture, "F1ab_Xk.jpg"),
                       [&made](murmel::async::Outcome<DragPicture> outcome) { made = std::move(outcome); });
  bool turned = false;
  Glib::signal_idle().connect_once([&turned] { turned = true; });
  murmel::testing::runUntilIdle();
  EXPECT_TRUE(turned) << "the main loop goes on";
  EXPECT_FALSE(made.has_value()) << "nothing was encoded on the calling thread";

  release.set_value();
  ASSERT_TRUE(murmel::testing::runUntil([&made] { return made.has_value(); }));
  ASSERT_TRUE(made->ok());
  const DragPicture& drag = made->value();
  auto loader = Gdk::PixbufLoader::create("png");
  loader->write(reinterpret_cast<const guint8*>(drag.png.data()), drag.png.size());
  loader->close();
  EXPECT_TRUE(samePixels(loader->get_pixbuf(), picture));

  const std::filesystem::path file = drag.file;
  EXPECT_EQ(file.filename(), "F1ab_Xk.png");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), drag.png) << "the file holds the same PNG";
  struct stat folder {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u) << "a folder only the user can enter";

  removeDragFile(drag.file);
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

// The file's name comes from the picture's address: a format control in it (a right-to-left override
// shows "F1\u202Egnp.exe" turned around where the file is dropped) is taken out.
TEST(DragPicture, TheFilesNameHasNoFormatControls) {
  ASSERT_TRUE(kWrappers);
  murmel::async::WorkerPool pool(1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"F1\u202Egnp.exe.jpg", "F1gnp.exe.png"},
      {"\u2066F2\u2069\u200E.jpg", "F2.png"},
      {"\u200BF3\u200D\uFEFF.jpg", "F3.png"},
  };
  for (const auto& [name, file] : cases) {
    std::optional<murmel::async::Outcome<DragPicture>> made;
    murmel::async::start(makeDragPicture(pool, pattern(4, 4), name),
                         [&made](murmel::async::Outcome<DragPicture> outcome) { made = std::move(outcome); });
    ASSERT_TRUE(murmel::testing::runUntil([&made] { return made.has_value(); })) << name;
    ASSERT_TRUE(made->ok()) << name;
    EXPECT_EQ(std::filesystem::path(made->value().file).filename(), file) << name;
    removeDragFile(made->value().file);
  }
}

}  // namespace
}  // namespace ulo
