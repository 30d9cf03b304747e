#include "murmel/share/share_picture.h"

#include "murmel/download/private_files.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <librsvg/rsvg.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "murmel/async/worker_pool.h"
#include "murmel/download/download_page.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/services/message_service.h"
#include "murmel/startup/download_setup.h"
#include "murmel/share/share_card.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/tweet/tweet_delegates.h"

// The bundle of the share card's logo (generated). Asked for by name: a bundle that only registers itself
// when loaded is left out by the linker of a program that links this library statically.
extern "C" GResource* share_assets_get_resource(void);

namespace murmel::share {
namespace fs = std::filesystem;

namespace {

fs::path picturesFolder() {
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  return pictures != nullptr ? fs::path(pictures) : fs::path(g_get_home_dir());
}

log::Logger& logger() { return log::Logger::get("SharePicture"); }

// The temporary folder is shared with other users, who could plant a link under the picture's name:
// the file goes into a folder made new for it, which only this user may enter (mkdtemp: 0700).
fs::path privateTemporaryFolder(const fs::path& base) {
  std::string pattern = (base / "murmel-share-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw PrivateFileError("cannot make a folder in " + base.string() + ": " + std::strerror(errno));
  }
  return pattern;
}

// A card colour with alpha shows the page under it on screen; the picture's gradient must not.
ulo::Color opaqueCardColor(const ulo::ThemeData& theme) {
  const ulo::Color card = theme.cardTheme.color, page = theme.colorScheme.background;
  const double a = card.alpha() / 255.0;
  const auto mix = [a](int over, int under) { return static_cast<int>(over * a + under * (1 - a) + 0.5); };
  return ulo::Color::fromArgb(255, mix(card.red(), page.red()), mix(card.green(), page.green()), mix(card.blue(), page.blue()));
}

}  // namespace

const state::Provider<SharePictureServices> sharePictureServicesProvider([](state::Ref&) {
  SharePictureServices services;
  services.temporaryFolder = g_get_tmp_dir();
  const fs::path downloads = DownloadGlobals::downloadFolder();
  services.dataFolder = downloads.empty() ? fs::path(g_get_user_data_dir()) / "murmel" : downloads.parent_path();
  services.chooseSavePath = [](std::string suggested) { return chooseSavePathNatively(std::move(suggested), picturesFolder()); };
  services.print = [](const std::string& line) { g_print("%s\n", line.c_str()); };
  return services;
});

std::string shareLogoPng() {
  static const std::string png = [] {
    constexpr int kSize = 96;
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kSize, kSize);
    GError* error = nullptr;
    GBytes* bytes = g_resource_lookup_data(share_assets_get_resource(), "/org/murmel/share/logo/logo.svg",
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
    if (bytes != nullptr) {
      gsize size = 0;
      const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
      if (RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &error)) {
        auto cr = Cairo::Context::create(surface);
        const RsvgRectangle viewport{0, 0, kSize, kSize};
        rsvg_handle_render_document(handle, cr->cobj(), &viewport, &error);
        g_object_unref(handle);
      }
      g_bytes_unref(bytes);
    }
    if (error != nullptr) g_error_free(error);  // the picture goes without its logo
    return encodePng(surface).value_or("");
  }();
  return png;
}

std::optional<std::string> captureCardBody(const tweet::CardBoundary& boundary) {
  GtkWidget* body = boundary.body();
  if (body == nullptr || !gtk_widget_is_drawable(body)) return std::nullopt;
  // At its size on screen, one pixel a point, whatever the screen's scale.
  const int width = gtk_widget_get_allocated_width(body), height = gtk_widget_get_allocated_height(body);
  if (width <= 1 || height <= 1) return std::nullopt;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(body, cr->cobj());
  surface->flush();
  return encodePng(surface);
}

async::Task<std::optional<fs::path>> shareTweetToImage(state::ProviderContainer& container, data::LegacyTweetData tweet,
                                                     tweet::CardBoundary boundary) {
  (void)container.read(messageServiceProvider)->showText(S::current().MakingShareScreenshot());
  const SharePictureServices services = container.read(sharePictureServicesProvider);
  const ulo::Color cardColor = opaqueCardColor(container.read(brindleThemeProvider).themeData());
  // The card as it is drawn now; a card gone from the screen leaves nothing to capture.
  const std::optional<std::string> captured = captureCardBody(boundary);
  if (!captured) co_return std::nullopt;
  const std::string logo = shareLogoPng();
  const fs::path temporary = services.temporaryFolder;
  const std::string name = sharePictureFile(temporary, tweet.id).filename().string();
  // Framing and encoding take a few frames' time: off the UI thread, and the file with them.
  auto frame = [captured = *captured, cardColor, logo, temporary, name]() -> std::optional<fs::path> {
    const std::optional<std::string> picture = sharePicture(captured, cardColor, logo);
    if (!picture) return std::nullopt;
    return writeNewFile(privateTemporaryFolder(temporary), name, *picture);
  };
  async::Task<std::optional<fs::path>> framing = async::WorkerPool::shared().run(std::move(frame));
  std::optional<fs::path> file;
  try {
    file = co_await std::move(framing);
  } catch (const std::exception& error) {
    // A picture that cannot be kept ends the action without a word on screen.
    logger().warning("cannot write the share picture", error.what());
  }
  if (!file) co_return std::nullopt;
  async::Task<std::optional<fs::path>> choosing = services.chooseSavePath(name);
  const std::optional<fs::path> chosen = co_await std::move(choosing);
  if (!chosen) co_return std::nullopt;
  auto copy = [from = *file, to = *chosen] { saveCopy(from, to); };
  async::Task<void> copying = async::WorkerPool::shared().run(std::move(copy));
  co_await std::move(copying);
  services.print("File saved successfully.");
  co_return chosen;
}

state::Override shareTweetToImageOverride() {
  return tweet::shareTweetToImageProvider.overrideWithValue(
      [](tweet::ViewRef ref, const data::LegacyTweetData& tweet, const tweet::CardBoundary& boundary) {
        async::start(shareTweetToImage(ref, tweet, boundary), [](async::Outcome<std::optional<fs::path>> outcome) {
          if (outcome.ok()) return;
          try {
            std::rethrow_exception(outcome.error());
          } catch (const std::exception& error) {
            logger().warning("cannot save the share picture", error.what());
          } catch (...) {
            logger().warning("cannot save the share picture");
          }
        });
      });
}

}  // namespace murmel::share
