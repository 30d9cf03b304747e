// Pictures from outside drawn in a real window. A picture with a side past 32,767 pixels once ended the
// program when drawn: the X server cannot make a pixmap that large, answers BadAlloc, and GDK exits on it.
// A 196-byte PNG of 10 x 40,000 served as an avatar ended every start, being cached before it was drawn.
// And a cover picture shows the sharpest decode it asked for, whatever order the decodes finish in.

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <map>
#include <memory>
#include <string>

#include "../../../../../ulo/image/tests/picture_fixtures.h"
#include "murmel/async/promise.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/video_player/media_views.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/image_loader.h"
#include "ulo/image/photo_gallery.h"

namespace murmel {
namespace {

class PictureDrawingGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::gtk::initToolkit(); }
};

async::Task<std::string> served(std::string bytes) { co_return bytes; }

// A picture layer whose fetch hands out `pictures` by address, with no network and no disk cache.
ulo::ImageLoader::Options servedFrom(std::map<std::string, std::string> pictures) {
  ulo::ImageLoader::Options options;
  options.fetch = [pictures = std::make_shared<const std::map<std::string, std::string>>(std::move(pictures))](
                      std::string url) { return served(pictures->at(url)); };
  return options;
}

// Counts the frames `widget` has drawn.
std::shared_ptr<int> countDraws(Gtk::Widget& widget) {
  auto draws = std::make_shared<int>(0);
  widget.signal_draw().connect(
      [draws](const Cairo::RefPtr<Cairo::Context>&) {
        ++*draws;
        return false;  // the widget's own drawing follows
      },
      false);
  return draws;
}

TEST_F(PictureDrawingGui, APictureOfAnySizeIsDrawnAndTheProgramLives) {
  using ulo::test::png;
  const std::string tallPng = png({.width = 10, .height = 40000});
  ulo::ImageLoader loader(servedFrom({
      {"https://pbs.example/avatar.png", tallPng},
      {"https://pbs.example/wide.gif", ulo::test::gif(40000, 100, {{.width = 40000, .height = 100, .runs = true}})},
      {"https://pbs.example/wide.jpg", ulo::test::jpeg(40000, 100, false)},
      {"https://pbs.example/tall.png", png({.width = 100, .height = 65535})},
  }));
  Gtk::Window window;
  window.set_default_size(900, 700);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  ulo::BrindleCircleAvatar avatar(loader, "https://pbs.example/avatar.png", 24);
  ulo::BrindleImageOptions card;
  card.imageUrl = "https://pbs.example/wide.gif";
  card.width = 300;
  card.height = 150;
  ulo::BrindleImage gif(loader, card);
  card.imageUrl = "https://pbs.example/wide.jpg";
  ulo::BrindleImage jpeg(loader, card);
  CoverPicture still;
  still.set_size_request(320, 180);
  still.load(&loader, "https://pbs.example/tall.png");
  // The gallery decodes at the natural size.
  ulo::ZoomablePicture page(loader, "https://pbs.example/avatar.png", true);
  page.set_size_request(400, 300);
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&avatar, &gif, &jpeg, &still, &page}) {
    w->set_halign(Gtk::ALIGN_START);
    column.pack_start(*w, false, false);
  }
  window.add(column);
  window.show_all();
  const auto avatarDraws = countDraws(avatar), gifDraws = countDraws(gif), jpegDraws = countDraws(jpeg),
             stillDraws = countDraws(still), pageDraws = countDraws(page);
  ASSERT_TRUE(testing::runUntil([&] {
    return avatar.state() == ulo::BrindleImage::State::loaded && gif.state() == ulo::BrindleImage::State::loaded &&
           jpeg.state() == ulo::BrindleImage::State::loaded && still.state() == CoverPicture::State::shown &&
           page.hasPicture();
  }));
  const int before = *avatarDraws + *gifDraws + *jpegDraws + *stillDraws + *pageDraws;
  window.queue_draw();
  ASSERT_TRUE(testing::runUntil([&] {
    return *avatarDraws > 0 && *gifDraws > 0 && *jpegDraws > 0 && *stillDraws > 0 && *pageDraws > 0 &&
           *avatarDraws + *gifDraws + *jpegDraws + *stillDraws + *pageDraws >= before + 5;
  }));
  // The X server's answer to every drawing request is in: an error would have ended the program here.
  gdk_display_sync(gdk_display_get_default());
  testing::runUntilIdle();
  testing::gtk::screenshot(window, "picture-bombs-drawn");
  EXPECT_LE(avatar.picture()->get_height(), 48);
  EXPECT_LE(gif.picture()->get_width(), 300);
  EXPECT_LE(jpeg.picture()->get_width(), 300);
  EXPECT_LE(still.picture()->get_height(), 180);
  EXPECT_LE(page.shownPicture()->get_height(), 16384);
}

// The box grows while its first, smaller decode is still on its way: the larger one shows and stays when
// the smaller one finishes last (it left a blurry preview), in a cover picture and a network picture.
TEST_F(PictureDrawingGui, ACoverPictureKeepsItsSharpestDecode) {
  const std::string photo = ulo::test::gradientPng(1600, 1600);
  const std::string url = "https://pbs.example/photo.png";
  struct Gate {
    int calls = 0;
    async::Promise<bool> open;
  };
  // A picture layer of its own for each view: its first fetch answers at once, the second when the gate
  // opens; the large decode is then ready in memory, and the small one fetches again and waits.
  const auto gatedLoader = [&](std::shared_ptr<Gate> gate) {
    ulo::ImageLoader::Options options;
    options.fetch = [gate, photo](std::string) -> async::Task<std::string> {
      return [](std::shared_ptr<Gate> g, std::string bytes) -> async::Task<std::string> {
        if (g->calls++ > 0) co_await g->open.future();
        co_return bytes;
      }(gate, photo);
    };
    auto loader = std::make_unique<ulo::ImageLoader>(std::move(options));
    EXPECT_EQ(testing::runSync(loader->load(url, 400, 400))->get_width(), 400);
    return loader;
  };
  auto coverGate = std::make_shared<Gate>(), imageGate = std::make_shared<Gate>();
  const auto coverLoader = gatedLoader(coverGate), imageLoader = gatedLoader(imageGate);
  Gtk::Window window;
  Gtk::Box row;
  CoverPicture picture;
  ulo::BrindleImageOptions network;
  network.imageUrl = url;
  ulo::BrindleImage image(*imageLoader, network);
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&picture, &image}) {
    w->set_size_request(100, 100);
    w->set_valign(Gtk::ALIGN_START);
    row.pack_start(*w, false, false);
  }
  window.add(row);
  picture.load(coverLoader.get(), url);
  window.show_all();
  ASSERT_TRUE(testing::runUntil([&] { return coverGate->calls == 2 && imageGate->calls == 2; }));
  picture.set_size_request(400, 400);
  image.set_size_request(400, 400);
  const auto large = [](const Glib::RefPtr<Gdk::Pixbuf>& shown) { return shown && shown->get_width() == 400; };
  ASSERT_TRUE(testing::runUntil([&] { return large(picture.picture()) && large(image.picture()); }));
  coverGate->open.setValue(true);
  imageGate->open.setValue(true);
  // The small decodes come back now: decoded and put in memory, they are not shown over the large ones.
  ASSERT_TRUE(testing::runUntil([&] { return coverLoader->cached(url, 100, 100) && imageLoader->cached(url, 100, 100); }));
  testing::runUntilIdle();
  EXPECT_EQ(picture.picture()->get_width(), 400);
  EXPECT_EQ(image.picture()->get_width(), 400);
}

// A picture is decoded for the part its box shows, so a box that takes another shape gets a new decode:
// a strip of 400 x 100 shows the middle band of a square photo, a square box all of it.
TEST_F(PictureDrawingGui, ABoxOfAnotherShapeShowsItsOwnPart) {
  ulo::ImageLoader loader(servedFrom({{"https://pbs.example/square.png", ulo::test::gradientPng(1000, 1000)}}));
  Gtk::Window window;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  ulo::BrindleImageOptions options;
  options.imageUrl = "https://pbs.example/square.png";
  ulo::BrindleImage image(loader, options);
  CoverPicture still;
  still.load(&loader, "https://pbs.example/square.png");
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&image, &still}) {
    w->set_size_request(400, 100);
    w->set_halign(Gtk::ALIGN_START);
    column.pack_start(*w, false, false);
  }
  window.add(column);
  window.show_all();
  const auto shows = [](const Glib::RefPtr<Gdk::Pixbuf>& picture, int width, int height) {
    return picture && picture->get_width() == width && picture->get_height() == height;
  };
  ASSERT_TRUE(testing::runUntil([&] { return shows(image.picture(), 400, 100) && shows(still.picture(), 400, 100); }));
  image.set_size_request(100, 100);
  still.set_size_request(100, 100);
  ASSERT_TRUE(testing::runUntil([&] { return shows(image.picture(), 100, 100) && shows(still.picture(), 100, 100); }));
  // All of the photo's width: red from 0 at the left to 255 at the right.
  const auto& square = image.picture();
  EXPECT_LT(square->get_pixels()[50 * square->get_rowstride()], 10);
  EXPECT_GT(square->get_pixels()[50 * square->get_rowstride() + 99 * square->get_n_channels()], 245);
}

}  // namespace
}  // namespace murmel
