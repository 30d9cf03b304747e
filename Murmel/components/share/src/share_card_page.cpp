/*
 * Builds the page that shows a tweet as a card, lets the user change it and turns it into a
 * picture. The page listens to the state kept under the tweet's id and then loads the tweet into
 * it; each state it is told of makes show drop the old card and build a new one. The customise
 * sheet never touches the card: its switches flip flags on the same notifier, and the change comes
 * back through the listener. Sharing draws the canvas into a surface first, and only then leaves
 * encoding and writing to a worker.
 */
#include "murmel/share/share_card_page.h"

#include <glibmm/markup.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <ctime>
#include <fstream>

#include "murmel/app_router/screens.h"
#include "murmel/async/worker_pool.h"
#include "murmel/download/private_files.h"
#include "murmel/l10n/localizations.h"
#include "murmel/log/logger.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/formatters.h"
#include "murmel/services/message_service.h"
#include "murmel/services/picture_loader.h"
#include "murmel/share/share_picture.h"
#include "murmel/startup/theme_providers.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"

namespace murmel::share {
namespace fs = std::filesystem;

namespace {

std::string css(ulo::Color c) {
  // CSS wants the colours from 0 to 255 but alpha from 0 to 1: half-clear red with alpha 128
  // becomes rgba(255,0,0,0.501961).
  return "rgba(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + "," +
         std::to_string(c.alpha() / 255.0) + ")";
}

void style(Gtk::Widget& widget, const std::string& rules) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data("* {" + rules + "}");
  // A provider added to one widget's context styles that widget alone, despite the "*"; its
  // children get only what CSS inherits, such as the text colour. The 10 on top lets these rules
  // win over style sheets added at the application's usual priority.
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
}

Gtk::Label* text(const std::string& markup, double size, const std::string& color) {
  auto* label = Gtk::manage(new Gtk::Label());
  // Takes markup, not plain text: callers must escape whatever comes from a tweet or user, or a
  // "<" or "&" in it would break the label.
  label->set_markup(markup);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word when it has to, so a long link cannot push the card wider than the
  // window.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  style(*label, "font-size: " + std::to_string(static_cast<int>(size)) + "px; color: " + color + ";");
  return label;
}

Gtk::Widget* stat(ulo::UloIcon icon, const std::string& color, std::int64_t count) {
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  box->set_halign(Gtk::ALIGN_CENTER);
  auto* image = ulo::makeIcon(icon, 26);
  style(*image, "color: " + color + ";");
  box->pack_start(*image, Gtk::PACK_SHRINK);
  const std::string locale = l10n::globalLocalizations().defaultLocale();
  // Zero and anything below it are shown as a plain 0; only counts from 1 up take the compact
  // form.
  const std::string shown = count > 0 ? compactCount(count, locale) : fullCount(0, locale);
  // "inherit" takes the colour set on the row of stats, while the icon keeps its own.
  box->pack_start(*text(Glib::Markup::escape_text(shown), 26, "inherit"),
                  Gtk::PACK_SHRINK);
  return box;
}

// One row of the customise sheet. A row without `icon` must name a `themeIcon`, since switchIcon
// then uses it unchecked.
struct Switch {
  ShareCardToggle which;
  const char* label;
  std::optional<ulo::UloIcon> icon;  // the program's own; else the desktop theme's `themeIcon`
  const char* themeIcon;
};
// The order here is the order on the sheet. The label is also part of the toggle's widget name, so
// changing one changes both.
const Switch kSwitches[] = {
    {ShareCardToggle::theme, "theme", ulo::UloIcon::brightness, nullptr},
    {ShareCardToggle::likes, "likes", ulo::UloIcon::favorite, nullptr},
    {ShareCardToggle::retweets, "retweets", ulo::UloIcon::retweet, nullptr},
    {ShareCardToggle::replies, "replies", ulo::UloIcon::comment, nullptr},
    {ShareCardToggle::stats, "stats", std::nullopt, "power-profile-performance-symbolic"},
    {ShareCardToggle::date, "date", std::nullopt, "x-office-calendar-symbolic"},
};

Gtk::Widget* switchIcon(const Switch& s) {
  if (s.icon) return ulo::makeIcon(*s.icon, 20);
  auto* image = Gtk::manage(new Gtk::Image());
  image->set_from_icon_name(s.themeIcon, Gtk::ICON_SIZE_BUTTON);
  // Overrides the size that goes with ICON_SIZE_BUTTON, so that desktop icons match the program's
  // own at 20.
  image->set_pixel_size(20);
  return image;
}

// `top` laid over the opaque `under`.
ulo::Color over(ulo::Color top, ulo::Color under) {
  const double a = top.alpha() / 255.0;
  // Black with alpha 51 over white: 0 × 0.2 + 255 × 0.8 = 204 in each channel. The result is given
  // alpha 255, which holds only if `under` is opaque.
  const auto mix = [a](int t, int u) { return static_cast<int>(std::lround(t * a + u * (1 - a))); };
  return ulo::Color::fromArgb(255, mix(top.red(), under.red()), mix(top.green(), under.green()),
                              mix(top.blue(), under.blue()));
}

// Whether black text reads better than white on the opaque `c` (by their contrast ratios).
bool blackReads(ulo::Color c) {
  // Undoes the sRGB curve, since luminance has to be summed from linear light.
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double l = 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
  // Contrast with black on the left, with white on the right; a tie goes to black. Grey 128 has a
  // luminance near 0.216, so black reaches about 5.3 against 3.9 for white. The two meet at a
  // luminance of about 0.18.
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05);
}

// A picture as wide as it is given, as high as its ratio says, with a thin border drawn over its edge.
class RatioPicture : public Gtk::EventBox {
 public:
  RatioPicture(Gtk::Widget& picture, double ratio, double radius, ulo::Color border)
      : ratio_(ratio > 0 ? ratio : 16.0 / 9.0), radius_(radius), border_(border) {
    // Without a window of its own the box paints no background, which would show behind the
    // picture's rounded corners.
    set_visible_window(false);
    add(picture);
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // Asks for next to no width, so that the picture's own size cannot widen the card; the real
  // width comes from the card's layout.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 1; }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    // 480 wide at 16:9 gives 270. At least 1, so that a very flat ratio still leaves a valid
    // height.
    minimum = natural = std::max(1, static_cast<int>(std::lround(width / ratio_)));
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The picture is drawn first, as the border has to lie on top of it.
    Gtk::EventBox::on_draw(cr);
    // Half the line width of 0.5, so the whole stroke falls inside the widget and is not cut at
    // its edge.
    const double w = get_allocated_width(), h = get_allocated_height(), inset = 0.25;
    cr->save();
    cr->translate(inset, inset);
    ulo::roundedRectPath(cr, w - 2 * inset, h - 2 * inset, radius_);
    // Cairo's path is not part of the saved state, so it outlives the restore and can still be
    // stroked.
    cr->restore();
    cr->set_line_width(0.5);
    cr->set_source_rgba(border_.red() / 255.0, border_.green() / 255.0, border_.blue() / 255.0, border_.alpha() / 255.0);
    cr->stroke();
    return true;
  }

 private:
  double ratio_, radius_;
  ulo::Color border_;
};

}  // namespace

ShareCanvas::ShareCanvas() { set_name("share_canvas"); }

void ShareCanvas::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::EventBox::get_preferred_height_for_width_vfunc(width, minimum, natural);
  // At least as high as it is wide: the window's width stands for the screen's.
  minimum = std::max(minimum, width);
  natural = std::max(natural, width);
}

ShareCard::ShareCard(state::ProviderContainer& container, data::LegacyTweetData tweet)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      tweet_(std::move(tweet)),
      theme_(container.read(brindleThemeProvider).themeData()) {
  get_style_context()->add_class("brindle-scaffold");
  // Never scrolls sideways: the canvas is held to the window's width, from which its height
  // follows. A card that is too high scrolls.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(canvas_);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  auto* bar = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  bar->get_style_context()->add_class("app-bar");
  bar->set_homogeneous(true);
  const auto entry = [&](const char* icon, const char* label, std::function<void()> tap) {
    auto* button = Gtk::manage(new Gtk::Button());
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2));
    column->pack_start(*Gtk::manage(new Gtk::Image(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR)), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::manage(new Gtk::Label(label)), Gtk::PACK_SHRINK);
    button->add(*column);
    button->set_relief(Gtk::RELIEF_NONE);
    button->signal_clicked().connect(std::move(tap));
    bar->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    return button;
  };
  customize_ = entry("preferences-desktop-appearance-symbolic", "Custumize", [this] { openCustomizeSheet(); });
  // The temporary string lives until the call returns, which is enough because the image keeps its
  // own copy of the name. The task goes into tasks_ because share still uses the page after its
  // wait.
  entry(std::string(ulo::iconName(ulo::UloIcon::share)).c_str(), "Share", [this] { tasks_.fireAndForget(share()); });
  pack_start(*bar, Gtk::PACK_SHRINK);
  show_all();

  auto& notifier = container_.read(shareCardProvider(tweet_.originalId).notifier());
  // Listens before the load below, so that the state set there reaches show and the tweet gets
  // drawn.
  watching_ = container_.listen(shareCardProvider(tweet_.originalId), [this](const ShareCardData& d) { show(d); }, true);
  // Replaces the whole state, so a page opened again for the same tweet starts with the default
  // switches.
  notifier.load(tweet_);
}

void ShareCard::show(const ShareCardData& data) {
  // The canvas holds a single child, so the old frame must go before a new one is added. Its
  // widgets are managed and go with it. On the first call card_ is null and there is nothing to
  // remove.
  if (card_ != nullptr) canvas_.remove();
  style(canvas_, "background-color: " + css(data.bgColor) + ";");
  // The card takes the program theme's card colour (or the dark look the switch asks for); what it holds is
  // drawn as in the light theme, unless the card, as it shows on the ground, is too dark for black text.
  const ulo::ThemeData& theme = container_.read(brindleThemeProvider).themeData();
  const ulo::Color cardColor = theme.cardTheme.color;
  // The inner call lays the ground on white, because over needs an opaque colour beneath; the card
  // is then judged by the mix that is really seen. The switch alone is enough to make the card
  // dark.
  const bool dark = data.darkMode || !blackReads(over(cardColor, over(data.bgColor, ulo::Color::fromArgb(255, 255, 255, 255))));
  const std::string ink = dark ? "#e7e9ea" : "rgba(0,0,0,0.87)";
  const std::string dim = dark ? "rgba(255,255,255,0.5)" : "rgba(0,0,0,0.38)";
  const ulo::Color border = dark ? ulo::Color::fromArgb(26, 255, 255, 255) : ulo::Color::fromArgb(19, 0, 0, 0);
  auto* frame = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  frame->set_border_width(32);
  card_ = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  card_->set_valign(Gtk::ALIGN_START);
  // Only the switch changes the fill. A card that is dark because of the program theme keeps the
  // theme's colour and gets just the light ink.
  style(*card_, "background-color: " + (data.darkMode ? std::string("#15202b") : css(cardColor)) +
                    "; border-radius: 4px; padding: 16px; box-shadow: 0 3px 10px 5px rgba(0,0,0,0.2);");
  frame->pack_start(*card_, Gtk::PACK_SHRINK);
  // A state that holds no tweet yet falls back on the page's own.
  const data::LegacyTweetData& t = data.tweet ? *data.tweet : tweet_;

  auto* author = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 10));
  auto loader = container_.read(pictureLoaderProvider);
  // The original avatar, else the normal one, else an empty address, for which the avatar is left
  // out and the names take its place.
  const std::string avatarUrl =
      t.user->profileImage ? t.user->profileImage->original().value_or(t.user->profileImage->normal().value_or("")) : "";
  if (loader && !avatarUrl.empty()) {
    ulo::BrindleImageOptions avatar;
    avatar.imageUrl = avatarUrl;
    avatar.width = avatar.height = 46;
    avatar.circle = true;
    auto* picture = Gtk::manage(new ulo::BrindleImage(*loader, avatar));
    picture->set_size_request(46, 46);
    picture->set_valign(Gtk::ALIGN_CENTER);
    author->pack_start(*picture, Gtk::PACK_SHRINK);
  }
  auto* names = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
  auto* nameRow = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4));
  auto* name = text("<b>" + Glib::Markup::escape_text(t.user->name) + "</b>", 15, ink);
  // The name stays on one line and is cut with an ellipsis; wrapping, which text turns on, has to
  // be switched off for that.
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->set_line_wrap(false);
  nameRow->pack_start(*name, Gtk::PACK_SHRINK);
  if (t.user->isVerified) {
    auto* badge = Gtk::manage(new Gtk::Image("emblem-ok-symbolic", Gtk::ICON_SIZE_MENU));
    badge->set_pixel_size(18);
    style(*badge, "color: #1d9bf0;");
    nameRow->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  names->pack_start(*nameRow, Gtk::PACK_SHRINK);
  names->pack_start(*text("@" + Glib::Markup::escape_text(t.user->screenName), 15, dim), Gtk::PACK_SHRINK);
  author->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  card_->pack_start(*author, Gtk::PACK_SHRINK);

  // Every word in the text colour: special words keep it, and the others are not put in the card's colour
  // (which would hide them).
  std::string markup;
  // Each word is escaped again, because tweetToRichText returns plain text. The space put after
  // each word makes up for the one lost in the split.
  for (const RichTweetSpan& span : tweetToRichText(t.text)) markup += Glib::Markup::escape_text(span.text) + " ";
  auto* body = text(markup, 18, ink);
  body->set_margin_top(16);
  card_->pack_start(*body, Gtk::PACK_SHRINK);

  if (t.hasImages() && loader) {
    ulo::BrindleImageOptions media;
    // Only the last of the media is shown. Taking back() relies on hasImages being true for a list
    // that is not empty.
    media.imageUrl = t.media.back().bestUrl();
    media.radius = 8;
    auto* image = Gtk::manage(new ulo::BrindleImage(*loader, media));
    // The radius is the image's own 8, so that the border follows its rounded corners.
    auto* picture = Gtk::manage(new RatioPicture(*image, t.media.back().aspectRatioDouble(), 8, border));
    picture->set_name("share_card_picture");
    picture->set_margin_top(8);
    picture->set_margin_bottom(8);
    card_->pack_start(*picture, Gtk::PACK_SHRINK);
  }
  if (data.showDate) {
    const std::time_t when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(t.createdAt));
    std::tm local{};
    // Gives the time in the user's time zone, and fills a struct of our own instead of the shared
    // one that localtime returns.
    localtime_r(&when, &local);
    char hhmm[8];
    // The time of day without the date, such as "09:05": five characters and the closing zero fit
    // the 8 bytes.
    std::strftime(hhmm, sizeof hhmm, "%H:%M", &local);
    auto* date = text(hhmm, 12, dim);
    date->set_margin_top(12);
    card_->pack_start(*date, Gtk::PACK_SHRINK);
  }
  // The stats switch governs the whole row: while it is off, the flags for likes, retweets and
  // replies have no visible effect.
  if (data.showStats) {
    auto* stats = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
    // Equal shares of the width, so the entries that remain spread out again when one is switched
    // off.
    stats->set_homogeneous(true);
    stats->set_margin_top(12);
    stats->set_margin_end(16);
    style(*stats, "color: " + ink + ";");
    if (data.showLikes) stats->pack_start(*stat(ulo::UloIcon::favorite, "#e0245e", t.favoriteCount));
    if (data.showRetweets) stats->pack_start(*stat(ulo::UloIcon::retweet, "#17bf63", t.retweetCount));
    if (data.showReplies) stats->pack_start(*stat(ulo::UloIcon::comment, "#ffad1f", t.replyCount));
    card_->pack_start(*stats, Gtk::PACK_SHRINK);
  }
  canvas_.add(*frame);
  // New GTK widgets start hidden, so each rebuilt card has to be shown.
  canvas_.show_all();
}

Gtk::Widget& ShareCard::openCustomizeSheet() {
  const ulo::Color card = container_.read(brindleThemeProvider).themeData().cardTheme.color;
  auto* sheet = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  sheet->set_name("share_customize_sheet");
  style(*sheet, "background-color: rgba(0,0,0,0.12); padding: 16px;");
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  // Scrolls sideways only. Passing on the row's natural size below lets the sheet grow to fit all
  // switches where there is room.
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroller->set_propagate_natural_width(true);
  scroller->set_propagate_natural_height(true);
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  // The handlers below keep a reference to this notifier, so it has to outlive the sheet's
  // toggles.
  auto& notifier = container_.read(shareCardProvider(tweet_.originalId).notifier());
  for (const Switch& s : kSwitches) {
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    column->pack_start(*Gtk::manage(new Gtk::Label(s.label)), Gtk::PACK_SHRINK);
    auto* toggle = Gtk::manage(new Gtk::ToggleButton());
    toggle->set_name(std::string("share_switch_") + s.label);
    toggle->set_halign(Gtk::ALIGN_CENTER);
    toggle->set_image(*switchIcon(s));
    // A circle 66 across: its border of 2 in the card colour, 13 around the icon; filled with the card
    // colour when on, white when off.
    const auto paint = [toggle, card] {
      // 36 for the content, 2 × 13 of padding and 2 × 2 of border make the 66. The desktop theme's
      // shadow and background image are cleared, or they would cover the plain fill.
      style(*toggle, "min-width: 36px; min-height: 36px; padding: 13px; margin: 8px; border-radius: 50%; "
                     "border: 2px solid " + css(card) + "; box-shadow: none; background-image: none; "
                     "background-color: " + (toggle->get_active() ? css(card) : std::string("#ffffff")) + ";");
    };
    // Set before the handler is connected, so that showing the current state doesn't flip it.
    toggle->set_active(isOn(notifier.state(), s.which));
    paint();
    toggle->signal_toggled().connect([&notifier, toggle, which = s.which, paint] {
      paint();
      // Flips only when the button and the state disagree: a signal that comes while both are
      // already on changes nothing.
      if (toggle->get_active() != isOn(notifier.state(), which)) notifier.toggle(which);
    });
    column->pack_start(*toggle, Gtk::PACK_SHRINK);
    row->pack_start(*column, Gtk::PACK_SHRINK);
  }
  scroller->add(*row);
  sheet->pack_start(*scroller, Gtk::PACK_SHRINK);
  sheet->show_all();
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  container_.read(dialogServiceProvider)->open(*sheet, options);
  return *sheet;
}

// Runs in three stages: the canvas is drawn and put on the clipboard at once, a worker encodes and
// writes the file, and the message follows after the wait.
async::Task<std::optional<fs::path>> ShareCard::share() {
  const int w = canvas_.get_allocated_width(), h = canvas_.get_allocated_height();
  // GTK gives a widget that has not been laid out yet a size of 1 × 1, so there is no card to
  // draw.
  if (w <= 1 || h <= 1) co_return std::nullopt;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  // Draws the canvas with its children straight into the surface, its top left corner at 0, 0,
  // including what is scrolled out of view.
  gtk_widget_draw(GTK_WIDGET(canvas_.gobj()), cr->cobj());
  // Completes pending drawing before the pixels are read, here for the clipboard and later on the
  // worker.
  surface->flush();
  // The desktop has no share sheet: the picture goes to the clipboard, ready to paste anywhere.
  if (gdk_display_get_default() != nullptr) {
    // The pixbuf is a copy of the pixels, so the clipboard doesn't depend on the surface. It is
    // filled before the file is written and keeps the picture even if writing fails.
    Gtk::Clipboard::get()->set_image(Gdk::Pixbuf::create(surface, 0, 0, w, h));
  }
  const SharePictureServices services = container_.read(sharePictureServicesProvider);
  // Microseconds since the epoch name the file, so that pictures shared one after another get
  // names of their own.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // Encoding a large card and writing it take longer than a frame: on the workers, with the surface
  // no one else draws into any more. The file is made new in the user's own data folder.
  auto write = [surface, folder = services.dataFolder, name = std::to_string(micros) + ".png"]() -> std::optional<fs::path> {
    // The closure owns its folder, name and share of the surface, and so reads nothing of the page
    // or the container while on the worker.
    const std::optional<std::string> png = encodePng(surface);
    if (!png) return std::nullopt;
    return writeNewFile(folder, name, *png);
  };
  async::Task<std::optional<fs::path>> writing = async::WorkerPool::shared().run(std::move(write));
  std::optional<fs::path> file;
  try {
    file = co_await std::move(writing);
  } catch (const std::exception& error) {
    // An exception from the worker ends here: it is logged, `file` stays none and the caller sees
    // a plain failure.
    log::Logger::get("ShareCard").warning("cannot keep the share picture", error.what());
  }
  // Shown only once the file has been kept.
  if (file) (void)container_.read(messageServiceProvider)->showText("copied picture");
  co_return file;
}

void registerShareCardScreen() {
  registerScreen("ShareCard", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The reference form throws std::bad_any_cast for arguments of another type, so the route must
    // be given ShareCardArgs. The pointer form below yields null instead, which leads to the plain
    // page.
    const auto& args = std::any_cast<const ShareCardArgs&>(request.arguments);
    const auto* tweet = std::any_cast<data::LegacyTweetData>(&args.tweet);
    if (tweet == nullptr) return nullptr;  // the plain page: there is nothing to lay out
    // Managed, so the container that takes the page in owns it. The page copies the tweet but
    // keeps a reference to the provider container, which must not be null and must outlive it.
    return Gtk::manage(new ShareCard(*request.container, *tweet));
  });
}

}  // namespace murmel::share
