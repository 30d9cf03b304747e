// The toolkit's gallery: every view on one page in the built-in light and dark themes, saved as
// test-artifacts/toolkit-gallery-light.png and -dark.png, plus the behaviour that needs a display
// (taps, switches, link activation, picture states, dialog bounds).

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/brindle_theme.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/hero.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/color_picker.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/small_controls.h"
#include "ulo/widgets/tabs.h"

namespace murmel {
namespace {

namespace gtk = testing::gtk;
using ulo::UloIcon;

// Gives each test a window and a picture loader that answers from memory. build() fills the window
// with the gallery page; the other tests put their own widgets into window_ or open a window of
// their own.
class ToolkitGallery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  void SetUp() override {
    // The loader's callback outlives this function, so it captures the map by value. A URL that is
    // not in the map throws, which is how the tests get a picture in the failed state.
    const std::map<std::string, std::string> pictures{
        {"https://pbs.example/media/sunset.jpg",
         testing::gradientPng(640, 360, {0.98, 0.55, 0.25}, {0.45, 0.2, 0.6}, true)},
        {"https://pbs.example/profile/ada.png", testing::gradientPng(96, 96, {0.2, 0.55, 0.9}, {0.1, 0.8, 0.6}, true)}};
    loader_ = testing::pictureLoader(dir_ / "image_cache", [pictures](const std::string& url) {
      auto it = pictures.find(url);
      if (it == pictures.end()) throw std::runtime_error("404");
      return it->second;
    });
  }

  // Lays the page out with the theme's spacing (a new page per theme, as the application rebuilds).
  void build(const BrindleTheme& theme) {
    const ulo::ThemeData& t = theme.themeData();
    const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(t).base);
    const int icon = static_cast<int>(t.iconTheme.size);
    // A window holds one child, so the old page has to leave before the new one is added.
    // Assigning page_ then deletes the old page with its managed children, among them the tab bar
    // and tab view built on the old controller, before tabs_ is replaced further down.
    if (page_) window_.remove();
    page_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(
        t, "Toolkit gallery",
        {ulo::uloPopupMenuButton(t, [] { return std::vector<ulo::UloMenuEntry>{}; }, [](const std::string&) {})},
        ulo::AppBarLeading::back, [] {}));
    auto* columns = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 2 * base));
    columns->set_border_width(static_cast<guint>(2 * base));
    columns->set_margin_top(0);
    page_->pack_start(*Gtk::manage(new ulo::BrindleScaffold(*columns, appBar)), Gtk::PACK_EXPAND_WIDGET);
    // Puts a dimmed heading into a column; the views packed after it form its section, so the
    // order of the calls below is the order on the page.
    const auto section = [&](Gtk::Box& column, const std::string& title) {
      Gtk::Label* label = ulo::styledLabel(title, "label-large");
      label->set_opacity(0.7);
      label->set_margin_top(base);
      column.pack_start(*label, Gtk::PACK_SHRINK);
    };
    const auto makeColumn = [&] {
      auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, base / 2));
      // A minimum width: four columns take at least 4 × 360 = 1440 px of the 1720 px window, which
      // leaves 280 px for the gaps and the border. A fifth column would need a wider window.
      column->set_size_request(360, -1);
      columns->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
      return column;
    };

    // Column 1: buttons, tiles, filter rows.
    Gtk::Box* c1 = makeColumn();
    section(*c1, "Buttons");
    auto* buttons = Gtk::manage(new Gtk::FlowBox());
    buttons->set_selection_mode(Gtk::SELECTION_NONE);
    buttons->set_column_spacing(static_cast<guint>(base / 2));
    buttons->set_row_spacing(static_cast<guint>(base / 2));
    buttons->add(*ulo::UloButton::text(t, ulo::makeIcon(UloIcon::share, icon), "Share", [] {}));
    buttons->add(*ulo::UloButton::elevated(t, "Tweet", [] {}));
    // An empty handler instead of a lambda that does nothing: the button has no action at all, as
    // has the "Disabled" card below.
    buttons->add(*ulo::UloButton::elevated(t, "Posting", {}));
    buttons->add(*ulo::UloButton::transparent(t, ulo::makeIcon(UloIcon::refresh, icon), "Refresh", [] {}));
    buttons->add(*ulo::UloButton::card(t, ulo::makeIcon(UloIcon::add, icon), "Add list", [] {}));
    buttons->add(*ulo::UloButton::card(t, ulo::makeIcon(UloIcon::delete_, icon), "Disabled", {}));
    c1->pack_start(*buttons, Gtk::PACK_SHRINK);

    section(*c1, "List tiles");
    ulo::UloListTileOptions tile;
    tile.leading = ulo::makeIcon(UloIcon::language, icon);
    tile.titleText = "Language";
    tile.subtitleText = "English (United States)";
    tile.trailing = ulo::makeIcon(UloIcon::expand, icon);
    tile.rounded = true;
    tile.onTap = [] {};
    c1->pack_start(*Gtk::manage(new ulo::UloListTile(t, tile)), Gtk::PACK_SHRINK);
    ulo::UloListTileOptions disabled;
    disabled.leading = ulo::makeIcon(UloIcon::download, icon);
    disabled.titleText = "Download folder";
    disabled.subtitleText = "Not available in this edition";
    disabled.enabled = false;
    c1->pack_start(*Gtk::manage(new ulo::UloListTile(t, disabled)), Gtk::PACK_SHRINK);
    ulo::UloListTileOptions card;
    card.leading = ulo::makeIcon(UloIcon::filter, icon);
    card.titleText = "Hide retweets";
    card.subtitleText = "Home timeline filter";
    card.onTap = [] {};
    c1->pack_start(*Gtk::manage(new ulo::UloListCard(t, card)), Gtk::PACK_SHRINK);
    c1->pack_start(*Gtk::manage(new ulo::UloRadioTile(t, true, "Compact", "Smaller spacing", [] {})),
                   Gtk::PACK_SHRINK);
    c1->pack_start(*Gtk::manage(new ulo::UloRadioTile(t, false, "Comfortable", "", [] {})), Gtk::PACK_SHRINK);
    c1->pack_start(*Gtk::manage(new ulo::UloSwitchTile(t, true, "Play videos muted", "", [](bool) {})),
                   Gtk::PACK_SHRINK);

    section(*c1, "Filters");
    c1->pack_start(*Gtk::manage(new ulo::FilterSwitchTile(t, "Include replies", true, [](bool) {}, true)),
                   Gtk::PACK_SHRINK);
    c1->pack_start(*Gtk::manage(new ulo::FilterSwitchTile(t, "Only verified users", false, [](bool) {}, false)),
                   Gtk::PACK_SHRINK);
    c1->pack_start(*Gtk::manage(new ulo::FilterListEntry(t, "Muted phrases", {"spoilers", "#giveaway", "@spam"},
                                                         [](const std::string&) {}, [](std::size_t) {})),
                   Gtk::PACK_SHRINK);

    // Column 2: tweet text, pictures, tabs, expansion card.
    Gtk::Box* c2 = makeColumn();
    section(*c2, "Tweet text");
    ulo::TwitterTextOptions text;
    // The text goes in with its HTML escape (&amp;) and ends in Arabic, so the page also shows an
    // escaped character and a right-to-left run within a left-to-right paragraph.
    text.text = "Shipping the new list view 🚀 with @ada and @grace — details at https://t.co/abc #gtk &amp; "
                "#cpp. مرحبا بالعالم";
    // The trailing 1 marks the second entity of its kind: @grace follows @ada, and #cpp follows
    // #gtk. The count restarts for each kind, so the link between them needs no number.
    text.entities = {{ulo::TextEntityKind::mention, "ada"},
                     {ulo::TextEntityKind::mention, "grace", "", std::nullopt, 1},
                     {ulo::TextEntityKind::url, "https://t.co/abc", "murmel.example/blog"},
                     {ulo::TextEntityKind::hashtag, "gtk"},
                     {ulo::TextEntityKind::hashtag, "cpp", "", std::nullopt, 1}};
    text.onHashtagTap = [](const ulo::TextEntity&) {};
    auto* tweet = Gtk::manage(new ulo::TwitterText(text));
    tweet->label().get_style_context()->add_class("body-large");
    c2->pack_start(*tweet, Gtk::PACK_SHRINK);
    ulo::TwitterTextOptions translated;
    translated.text = "שלום לכולם, זו רשימה חדשה #gtk";
    translated.entities = {{ulo::TextEntityKind::hashtag, "gtk"}};
    c2->pack_start(*Gtk::manage(new ulo::TranslatedText(translated, "he", base / 2)), Gtk::PACK_SHRINK);

    section(*c2, "Pictures");
    auto* pictures = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
    ulo::BrindleImageOptions media;
    media.imageUrl = "https://pbs.example/media/sunset.jpg";
    media.width = 200;
    media.height = 120;
    media.radius = ulo::UloShapeThemeExtension::shape(t).radius();
    pictures->pack_start(*Gtk::manage(new ulo::BrindleImage(*loader_, media)), Gtk::PACK_SHRINK);
    // Copies the height and radius of the picture beside it and changes the address to one SetUp()
    // does not serve, so this picture ends up failed while its neighbour loads.
    ulo::BrindleImageOptions broken = media;
    broken.imageUrl = "https://pbs.example/media/missing.jpg";
    broken.width = 120;
    pictures->pack_start(*Gtk::manage(new ulo::BrindleImage(*loader_, broken)), Gtk::PACK_SHRINK);
    auto* avatar = Gtk::manage(new ulo::BrindleCircleAvatar(*loader_, "https://pbs.example/profile/ada.png", 24));
    avatar->set_valign(Gtk::ALIGN_START);
    pictures->pack_start(*avatar, Gtk::PACK_SHRINK);
    c2->pack_start(*pictures, Gtk::PACK_SHRINK);

    section(*c2, "Tabs");
    // A tab bar on "Lists", over the pages it drives.
    tabs_ = std::make_unique<ulo::TabController>(5, 1);
    std::vector<Gtk::Widget*> tabWidgets;
    // Tabs and pages are both built from this list, in this order, so that tab i belongs to page
    // i. Its length has to agree with the 5 given to the controller above; an entry added here
    // needs a higher count there.
    const std::vector<std::pair<UloIcon, std::string>> tabNames = {
        {UloIcon::home, "Home"}, {UloIcon::list, "Lists"}, {UloIcon::search, "Search"},
        {UloIcon::bookmark, "Bookmarks"}, {UloIcon::favorite, "Likes"}};
    for (const auto& [glyph, name] : tabNames)
      tabWidgets.push_back(Gtk::manage(new ulo::BrindleTab(t, ulo::makeIcon(glyph, icon), name)));
    auto* bar = Gtk::manage(new ulo::BrindleTabBar(t, tabWidgets, *tabs_, 0));
    bar->set_size_request(340, -1);
    c2->pack_start(*bar, Gtk::PACK_SHRINK);
    std::vector<Gtk::Widget*> tabPages;
    for (const auto& [glyph, name] : tabNames) {
      auto* page = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
      page->get_style_context()->add_class("card");
      page->set_border_width(static_cast<guint>(base / 2));
      page->pack_start(*ulo::makeIcon(glyph, icon), Gtk::PACK_SHRINK);
      page->pack_start(*ulo::styledLabel(name + " timeline", "body-medium"), Gtk::PACK_SHRINK);
      tabPages.push_back(page);
    }
    // The view shares the controller with the bar above, which is what ties the two together; they
    // don't know each other.
    auto* tabView = Gtk::manage(new ulo::BrindleTabView(tabPages, *tabs_, 340));
    tabView->set_size_request(340, 48);
    c2->pack_start(*tabView, Gtk::PACK_SHRINK);

    section(*c2, "Expansion cards");
    c2->pack_start(*Gtk::manage(new ulo::ExpansionCard(
                       t, "Timeline", {ulo::styledLabel("Keep the reading position on refresh", "body-medium")},
                       false)),
                   Gtk::PACK_SHRINK);
    c2->pack_start(*Gtk::manage(new ulo::ExpansionCard(t, "Media", {ulo::styledLabel("hidden", "")}, true)),
                   Gtk::PACK_SHRINK);

    section(*c2, "Placeholders");
    c2->pack_start(*ulo::loadingShimmer(t, ulo::PlaceholderKind::tweet, 1), Gtk::PACK_SHRINK);
    c2->pack_start(*ulo::loadingShimmer(t, ulo::PlaceholderKind::user, 1), Gtk::PACK_SHRINK);

    // Column 3: dialog, bottom sheet, states.
    Gtk::Box* c3 = makeColumn();
    section(*c3, "Dialog");
    ulo::UloDialogOptions dialog;
    dialog.title = "Discard changes?";
    dialog.content = ulo::styledLabel("The filter you edited has not been saved.", "");
    dialog.actions = {ulo::UloButton::text(t, nullptr, "Cancel", [] {}),
                      ulo::UloButton::elevated(t, "Discard", [] {})};
    c3->pack_start(*Gtk::manage(new ulo::UloDialog(t, dialog)), Gtk::PACK_SHRINK);

    section(*c3, "Bottom sheet");
    ulo::UloListTileOptions open;
    open.leading = ulo::makeIcon(UloIcon::openExternal, icon);
    open.titleText = "open url externally";
    open.onTap = [] {};
    ulo::UloListTileOptions copy;
    copy.leading = ulo::makeIcon(UloIcon::copy, icon);
    copy.titleText = "copy url";
    copy.onTap = [] {};
    c3->pack_start(*ulo::bottomSheet(t, {ulo::bottomSheetHeader(t, "https://murmel.example/blog"),
                                         Gtk::manage(new ulo::UloListTile(t, open)),
                                         Gtk::manage(new ulo::UloListTile(t, copy))}),
                   Gtk::PACK_SHRINK);

    section(*c3, "States");
    c3->pack_start(*Gtk::manage(new ulo::LoadingError(t, "Could not load tweets", [] {}, [] {})),
                   Gtk::PACK_SHRINK);
    c3->pack_start(*Gtk::manage(new ulo::InfoMessage(t, "No tweets yet", "Follow people to fill your timeline")),
                   Gtk::PACK_SHRINK);
    c3->pack_start(*ulo::loadingIndicator(t), Gtk::PACK_SHRINK);

    // Column 4: colour picker, settings rows, reordering.
    Gtk::Box* c4 = makeColumn();
    section(*c4, "Colour picker");
    c4->pack_start(*Gtk::manage(new ulo::ColorPickerDialog(t, ulo::Color(0xFF1DA1F2), true, 200, true, {}, {})),
                   Gtk::PACK_SHRINK);

    section(*c4, "Settings rows");
    // The current value is given as the key of an entry ("deeplx"), not as the label shown for it
    // ("DeepLX").
    c4->pack_start(*Gtk::manage(new ulo::BrindleRadioDialogTile<std::string>(
                       t, "Translation engine", "Translate with", {{"google", "Google"}, {"deeplx", "DeepLX"}},
                       "deeplx", [](const std::string&) {})),
                   Gtk::PACK_SHRINK);
    auto* counts = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
    counts->set_margin_start(base);
    for (const auto& [count, what] : std::vector<std::pair<long long, std::string>>{{1234, "Following"}, {15300, "Followers"}}) {
      // The init capture copies the name into the callback: a structured binding can't be captured
      // by a plain reference capture before C++20. The callback gets the count already shortened
      // and only arranges it next to the name.
      counts->pack_start(*ulo::connectionCount(count, [&, what = what](const std::string& shortForm) {
        auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base / 4));
        row->pack_start(*ulo::styledLabel(shortForm, "title-small"), Gtk::PACK_SHRINK);
        Gtk::Label* label = ulo::styledLabel(what, "body-medium");
        label->set_opacity(0.7);
        row->pack_start(*label, Gtk::PACK_SHRINK);
        return row;
      }), Gtk::PACK_SHRINK);
    }
    c4->pack_start(*counts, Gtk::PACK_SHRINK);

    section(*c4, "Reordering");
    const std::vector<std::pair<UloIcon, std::string>> order = {
        {UloIcon::home, "Home"}, {UloIcon::feed, "Following"}, {UloIcon::notifications, "Mentions"}};
    for (std::size_t i = 0; i < order.size(); ++i) {
      ulo::UloListTileOptions row;
      row.leading = ulo::makeIcon(order[i].first, icon);
      row.titleText = order[i].second;
      // The handle is told its row's index, so the indices have to follow the order in which the
      // rows are packed.
      row.trailing = Gtk::manage(new ulo::BrindleReorderableDragStartListener(t, static_cast<int>(i), {}));
      c4->pack_start(*Gtk::manage(new ulo::UloListCard(t, row)), Gtk::PACK_SHRINK);
    }

    section(*c4, "Popup menu");
    auto* menus = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, base));
    // Builds a popup menu frozen at one point of its opening, from 0 to 1, so that a still picture
    // can show a moment of the animation. Every call makes new entries, because a widget can have
    // only one parent.
    const auto menuOf = [&](double progress) {
      std::vector<Gtk::Widget*> entries;
      for (const auto& [glyph, name] : std::vector<std::pair<UloIcon, std::string>>{
               {UloIcon::copy, "Copy link"}, {UloIcon::openExternal, "Open in browser"}, {UloIcon::share, "Share"}}) {
        ulo::UloListTileOptions o;
        o.leading = ulo::makeIcon(glyph, icon);
        o.titleText = name;
        o.onTap = [] {};
        entries.push_back(Gtk::manage(new ulo::UloListTile(t, o)));
      }
      auto* menu = Gtk::manage(new ulo::UloMenuView(t, entries));
      menu->get_style_context()->add_class("popup-menu");
      menu->setProgress(progress);
      menu->set_valign(Gtk::ALIGN_START);
      return menu;
    };
    menus->pack_start(*menuOf(1), Gtk::PACK_SHRINK);
    menus->pack_start(*menuOf(0.55), Gtk::PACK_SHRINK);  // opening: the last entry still fading in
    c4->pack_start(*menus, Gtk::PACK_SHRINK);

    section(*c4, "Floating app bar");
    // Scrolled 300 px down, then 80 px back up: the bar is back, floating over the rows.
    auto* rows = Gtk::manage(new ulo::LazySliverView(
        [&t](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
          // Makes the row for index i, with titles counted from 1: index 0 is "Row 1". The factory
          // holds t by reference and the list may call it after build() has returned, so the theme
          // must outlive the page.
          ulo::UloListTileOptions o;
          o.titleText = "Row " + std::to_string(i + 1);
          o.subtitleText = "scrolling under the bar";
          return std::unique_ptr<Gtk::Widget>(new ulo::UloListTile(t, o));
        },
        56));
    rows->setCount(40);
    auto* floatingBar = Gtk::manage(new ulo::BrindleSliverAppBar(t, "Followers", {}, ulo::AppBarLeading::back, [] {}));
    auto* floating = Gtk::manage(new ulo::FloatingAppBar(*rows, *floatingBar));
    floating->set_size_request(-1, 200);
    c4->pack_start(*floating, Gtk::PACK_SHRINK);
    floatingRows_ = rows;

    window_.add(*page_);
    window_.show_all();
    // An adjustment clamps its value to upper minus page size, so a jump to 300 made before the
    // rows have their height would stop short. A failed assertion here leaves build() only; the
    // test that called it goes on.
    ASSERT_TRUE(testing::runUntil([&] {
      gtk::waitForPaint(window_);
      const auto scroll = floatingRows_->get_vadjustment();
      return scroll->get_upper() - scroll->get_page_size() > 300;
    }));
    // Both jumps are needed: the bar reacts to the direction of scrolling, and going straight from
    // 0 to 220 would be a scroll down, which leaves out the way back up that brings the bar in.
    floatingRows_->jumpTo(300);
    floatingRows_->jumpTo(220);

  }

  // Members are destroyed from the last to the first: the page and its widgets go before the
  // window, and both before the tab controller and the loader they were built with. The folder of
  // the picture cache goes last. Keep this order when adding a member.
  testing::TempDir dir_;
  std::shared_ptr<ulo::ImageLoader> loader_;
  std::unique_ptr<ulo::TabController> tabs_;
  Gtk::Window window_;
  std::unique_ptr<Gtk::Box> page_;
  // Owned by the page, not by the fixture: it points into the page built last and is set again by
  // every build().
  ulo::LazySliverView* floatingRows_ = nullptr;
};

TEST_F(ToolkitGallery, EveryViewInTheLightAndTheDarkTheme) {
  window_.set_default_size(1720, 1380);
  window_.set_title("Murmel toolkit gallery");
  testing::ThemedSheet sheet(window_);
  // build() runs once per theme and replaces the page each time, so what is counted below belongs
  // to a single page, not to both.
  sheet.drawLightAndDark("toolkit-gallery", [&](const BrindleTheme& theme) { build(theme); });

  auto states = std::map<ulo::BrindleImage::State, int>();
  // The predicate is used as a visitor: by returning false for each picture it makes find() go on
  // through the whole window instead of stopping at the first match.
  gtk::find<ulo::BrindleImage>(window_, [&](ulo::BrindleImage& i) {
    ++states[i.state()];
    return false;
  });
  // The two loaded ones are the sunset and the avatar; the failed one is missing.jpg.
  EXPECT_EQ(states[ulo::BrindleImage::State::loaded], 2);
  EXPECT_EQ(states[ulo::BrindleImage::State::failed], 1);
}

// A picture still loading, or one that failed, shows nothing: no box of the card colour, no broken-picture
// mark; an avatar too (its background is transparent).
TEST_F(ToolkitGallery, APictureLoadingOrBrokenShowsNothing) {
  testing::ThemedSheet sheet(window_);
  ASSERT_TRUE(sheet.apply(testing::builtInLightTheme()));
  // Counts the pixels a widget paints. It draws the widget alone onto a surface that starts fully
  // transparent, so nothing behind the widget is counted, and any pixel with some opacity was
  // painted by the widget itself.
  const auto painted = [](Gtk::Widget& w) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w.get_allocated_width(), w.get_allocated_height());
    gtk_widget_draw(w.gobj(), Cairo::Context::create(surface)->cobj());
    // Cairo may still hold drawing back; flushing is required before the pixels are read directly.
    surface->flush();
    int count = 0;
    for (int y = 0; y < surface->get_height(); ++y) {
      // A pixel takes four bytes, with alpha in the last one on a little-endian machine: for x = 2
      // that is byte 4 × 2 + 3 = 11 of the row. Rows start a stride apart, which may be more than
      // 4 × width.
      for (int x = 0; x < surface->get_width(); ++x) count += surface->get_data()[y * surface->get_stride() + 4 * x + 3] != 0;
    }
    return count;
  };
  ulo::BrindleImageOptions missing;
  missing.imageUrl = "https://pbs.example/media/missing.jpg";
  missing.width = 120;
  missing.height = 120;
  missing.radius = 12;
  auto* broken = Gtk::manage(new ulo::BrindleImage(*loader_, missing));
  auto* brokenAvatar = Gtk::manage(new ulo::BrindleCircleAvatar(*loader_, missing.imageUrl, 60));
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  box->pack_start(*broken, Gtk::PACK_SHRINK);
  box->pack_start(*brokenAvatar, Gtk::PACK_SHRINK);
  window_.add(*box);
  window_.show_all();
  // Laid out and drawn before the loader has answered: loading.
  Gtk::Allocation at(0, 0, 120, 120);
  // Sizes the picture by hand instead of running the main loop, which could let the loader answer
  // and end the loading state before it is checked.
  broken->size_allocate(at);
  // Without this assertion the check for no painted pixels could pass on a picture in another
  // state and prove nothing about loading.
  ASSERT_EQ(broken->state(), ulo::BrindleImage::State::loading);
  EXPECT_EQ(painted(*broken), 0) << "loading";
  ASSERT_TRUE(testing::runUntil([&] { return broken->state() == ulo::BrindleImage::State::failed; }));
  gtk::waitForPaint(window_);
  EXPECT_EQ(painted(*broken), 0) << "broken";
  // The avatar loads on its own, so the failure of the first picture says nothing about it and it
  // gets its own wait.
  ASSERT_TRUE(testing::runUntil([&] { return brokenAvatar->state() == ulo::BrindleImage::State::failed; }));
  gtk::waitForPaint(window_);
  EXPECT_EQ(painted(*brokenAvatar), 0) << "broken avatar";
  window_.remove();
}

TEST_F(ToolkitGallery, TilesSwitchesLinksAndTheDialogBound) {
  testing::ThemedSheet sheet(window_);
  ASSERT_TRUE(sheet.apply(testing::builtInLightTheme()));
  const ulo::ThemeData& t = testing::builtInLightTheme().themeData();

  int taps = 0;
  ulo::UloListTileOptions enabled;
  enabled.titleText = "Tap me";
  enabled.onTap = [&] { ++taps; };
  // The copy keeps the tap handler, so a tap that got through the disabled tile would raise the
  // same counter to 2.
  ulo::UloListTileOptions disabled = enabled;
  disabled.enabled = false;
  // On screen, so that the pointer presses them as a person does.
  Gtk::Box shown(Gtk::ORIENTATION_VERTICAL);
  window_.add(shown);
  ulo::UloListTile on(t, enabled);
  ulo::UloListTile off(t, disabled);
  shown.pack_start(on, Gtk::PACK_SHRINK);
  shown.pack_start(off, Gtk::PACK_SHRINK);
  window_.show_all();
  gtk::pointerClick(on);
  gtk::pointerClick(off);
  EXPECT_EQ(taps, 1) << "a disabled tile calls nothing";
  // GTK 3 stores opacity in 256 steps, so 0.5 comes back as 128 / 255, about 0.502; hence the
  // tolerance.
  EXPECT_NEAR(off.titleLabel()->get_opacity(), 0.5, 0.01);

  std::vector<bool> changes;
  ulo::UloSwitchTile toggle(t, true, "Muted", "", [&](bool v) { changes.push_back(v); });
  shown.pack_start(toggle, Gtk::PACK_SHRINK);
  toggle.show_all();
  gtk::waitForPaint(toggle);  // laid out, so that its title's place is known
  // A quarter of the way across lies on the title, away from the switch at the end of the tile, so
  // this tap tests the tile itself and the next line the switch.
  gtk::pointerClick(toggle, toggle.get_allocated_width() / 4, toggle.get_allocated_height() / 2);  // its title
  toggle.toggle().set_active(false);  // flicking the switch
  testing::runUntilIdle();
  // Both attempts ask for false, because the switch went back to true after the first. The tile
  // only reports the value asked for; had it kept the first change, the second would have changed
  // nothing.
  EXPECT_EQ(changes, (std::vector<bool>{false, false}));
  EXPECT_TRUE(toggle.toggle().get_active()) << "the switch keeps the value until the caller sets one";

  std::vector<std::string> tapped;
  ulo::TwitterTextOptions text;
  text.text = "see #gtk with @ada";
  // The entities cut the text into numbered spans: 0 is "see ", 1 is "#gtk", 2 is " with " and 3
  // is "@ada". Links are named after these numbers, so span:1 is the hashtag and span:3 the
  // mention.
  text.entities = {{ulo::TextEntityKind::hashtag, "gtk"}, {ulo::TextEntityKind::mention, "ada"}};
  text.onHashtagTap = [&](const ulo::TextEntity& e) { tapped.push_back("#" + e.text); };
  ulo::TwitterText view(text);
  bool handled = false;
  g_signal_emit_by_name(view.label().gobj(), "activate-link", "span:1", &handled);
  g_signal_emit_by_name(view.label().gobj(), "activate-link", "span:3", &handled);  // no mention handler
  EXPECT_EQ(tapped, (std::vector<std::string>{"#gtk"}));

  std::vector<std::string> typed;
  int cleared = 0;
  ulo::ClearableTextField field(t, "", "Search", "Clear", [&](const std::string& v) { typed.push_back(v); }, {},
                                [&] { ++cleared; });
  EXPECT_FALSE(field.clearButton().get_sensitive()) << "nothing to clear";
  field.entry().set_text("murmel");
  EXPECT_TRUE(field.clearButton().get_sensitive());
  field.entry().set_position(2);
  field.setText("murmel");  // the outside catches up with what was typed: the cursor stays
  EXPECT_EQ(field.entry().get_position(), 2);
  shown.pack_start(field, Gtk::PACK_SHRINK);
  field.show_all();
  // One press has three effects, checked below: the entry is emptied, the clear callback runs
  // once, and the button goes insensitive again as there is nothing left to clear.
  gtk::pointerClick(field.clearButton());
  EXPECT_EQ(field.entry().get_text(), "");
  EXPECT_EQ(cleared, 1);
  EXPECT_FALSE(field.clearButton().get_sensitive());

  const auto compact = [](long long n) {
    // Cuts off instead of rounding: 1500 gives 1 and 500 / 100 = 5, so "1.5K", and 1290 would give
    // "1.2K". Below 1000 the number stays as it is.
    if (n < 1000) return std::to_string(n);
    return std::to_string(n / 1000) + "." + std::to_string((n % 1000) / 100) + "K";
  };
  ulo::AnimatedNumber count(t, 1200, compact);
  count.setNumber(1500);
  EXPECT_EQ(count.text(), "1.5K");
  // A list's count changes on nearly every scrolled frame: the number keeps its widgets instead of
  // making (and leaving behind) a label per change, and the face rolling in shows the new text.
  const auto labels = [&count] {
    std::vector<Gtk::Widget*> out;
    // Collects the addresses of all labels, again by never accepting a match. Comparing the lists
    // before and after shows whether the same widgets are still there, which comparing their texts
    // could not.
    gtk::find<Gtk::Label>(count, [&out](Gtk::Label& l) {
      out.push_back(&l);
      return false;
    });
    return out;
  };
  const auto before = labels();
  // The last value is 60 × 37 = 2220, shown as "2.2K". The main loop does not run between the
  // changes, so they all arrive without a frame to finish a roll in.
  for (long long n = 1; n <= 60; ++n) count.setNumber(n * 37);
  EXPECT_EQ(labels(), before);
  // The text is split into a part that stays and a part that rolls in; joined, they must give the
  // whole new text wherever the split falls.
  EXPECT_EQ(count.prefix() + count.incoming(), "2.2K");

  ulo::UloDialogOptions tall;
  tall.title = "Languages";
  auto* list = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  for (int i = 0; i < 80; ++i) list->pack_start(*ulo::styledLabel("Language " + std::to_string(i), ""));
  tall.content = list;
  tall.actions = {ulo::UloButton::text(t, nullptr, "Close", [] {})};
  ulo::UloDialog dialog(t, tall);
  Gtk::Window host;
  host.set_default_size(1400, 1000);
  // With the default fill alignment the window would stretch the dialog to its own 1400 × 1000,
  // and the bounds below would measure the window instead of the dialog.
  dialog.set_halign(Gtk::ALIGN_CENTER);  // as showUloDialog places it
  dialog.set_valign(Gtk::ALIGN_CENTER);
  host.add(dialog);
  host.show_all();
  gtk::waitForPaint(host);
  EXPECT_LE(dialog.get_allocated_width(), ulo::UloDialog::kMaxWidth);
  EXPECT_LE(dialog.get_allocated_height(), ulo::UloDialog::kMaxHeight);
  EXPECT_GT(dialog.get_allocated_height(), 300) << "the content scrolls inside the bound";
  // host is declared after dialog and so destroyed first; the dialog is taken out before its
  // window goes.
  host.remove();
}

TEST_F(ToolkitGallery, PhotoGalleryZoomsPagesAndCloses) {
  Gtk::Window window;
  window.set_default_size(800, 500);
  std::vector<int> pages;
  bool closed = false;
  ulo::BrindlePhotoGallery gallery(
      ulo::BrindlePhotoGallery::pictures(*loader_, {"https://pbs.example/media/sunset.jpg",
                                                     "https://pbs.example/profile/ada.png"},
                                         true),
      2, 0, [&](int i) { pages.push_back(i); }, [&] { closed = true; });
  window.add(gallery);
  window.show_all();
  // Takes the first page found. The gallery starts at index 0, the 640 × 360 sunset, and the
  // numbers below rest on that picture's size.
  auto* page = dynamic_cast<ulo::ZoomablePicture*>(gtk::find<ulo::ZoomablePicture>(gallery, [](auto&) { return true; }));
  ASSERT_TRUE(page);
  // The scale is known only once the picture has arrived and the page has a size, so the test
  // waits for a positive one before it does any arithmetic with it.
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(window);
    return page->scale() > 0;
  }));
  // 640 × 360 in 800 × 500: covering at 500 / 360, the first step halfway to three times that.
  const double cover = 500.0 / 360;
  EXPECT_NEAR(page->scale(), cover, 1e-9);
  page->cycleScale();
  EXPECT_EQ(page->scaleState(), ulo::ScaleState::firstStep);
  // Halfway between 1.389 and 3 × 1.389 = 4.167 is 2.778, twice the covering scale.
  EXPECT_NEAR(page->scale(), 2 * cover, 1e-9);
  page->cycleScale();
  EXPECT_EQ(page->scaleState(), ulo::ScaleState::initial);
  page->zoomBy(1.2);
  EXPECT_EQ(page->scaleState(), ulo::ScaleState::zoomedIn);
  page->cycleScale();
  EXPECT_EQ(page->scaleState(), ulo::ScaleState::initial) << "after zooming in, a double click returns";
  // Covering 800 × 500 the picture is 889 wide and exactly as high: it pans sideways only, within its edges.
  EXPECT_TRUE(page->panBy(100, 50));
  // At the covering scale the width is 640 × 1.389 = 888.9, so 88.9 px stick out, 44.4 on each
  // side. The drag of 100 is cut to that, yet panBy() returns true because the picture moved.
  EXPECT_NEAR(page->panX(), (640 * cover - 800) / 2, 1e-9);
  EXPECT_EQ(page->panY(), 0);
  EXPECT_FALSE(page->panBy(10, 0)) << "already at the edge: the drag is left to the gallery's swipe";
  page->cycleScale();  // the first step: twice as large, more room
  EXPECT_TRUE(page->panBy(0, -1000));
  // At the first step the height is 360 × 2.778 = 1000 in a window of 500, which leaves 250 px
  // each way; the drag of -1000 stops at -250.
  EXPECT_NEAR(page->panY(), -(360 * 2 * cover - 500) / 2, 1e-9);
  page->cycleScale();
  // The smaller scale has less room: sideways the limit is 44.4 px again, and the 250 px upwards
  // shrink to 0 because the height now fits exactly.
  EXPECT_NEAR(page->panX(), (640 * cover - 800) / 2, 1e-9) << "back at the initial scale the pan is clamped again";
  EXPECT_EQ(page->panY(), 0);
  EXPECT_EQ(ulo::clampPan(30, 100, 200), 0) << "a picture that fits does not pan";
  // The radius shrinks in step with the flight's progress: 12 × (1 - 0.5) = 6 halfway, and 0 on
  // arrival.
  EXPECT_EQ(ulo::heroRadius(12, 0), 12);
  EXPECT_EQ(ulo::heroRadius(12, 0.5), 6);
  EXPECT_EQ(ulo::heroRadius(12, 1), 0) << "the thumbnail lands square";
  gtk::waitForPaint(window);
  gtk::drawToPng(window, "toolkit-photo-gallery.png");

  gallery.showPage(1);
  gallery.showPage(5);  // past the end: nothing
  // Only a change of page is reported: neither the page shown at the start nor the request past
  // the end is in the list.
  EXPECT_EQ(pages, (std::vector<int>{1}));
  gtk::pressKey(gallery, GDK_KEY_Escape);
  gallery.grab_focus();
  gtk::pressKey(gallery, GDK_KEY_Escape);
  EXPECT_TRUE(closed);
  window.remove();
}

// A picture far larger than the screen is decoded to cover the screen (1920 × 1080 here), not held and
// drawn at its own size.
TEST_F(ToolkitGallery, AGalleryPageDecodesItsPictureAtMostAtTheScreensSize) {
  const std::string url = "https://pbs.example/media/huge.png";
  const std::string huge = testing::gradientPng(4000, 3000, {0.9, 0.5, 0.2}, {0.2, 0.3, 0.7}, false);
  // This loader answers every address with the same picture and caches in a folder apart from the
  // fixture's. It holds the bytes by reference, so huge has to stay alive as long as the loader
  // may ask for them.
  auto loader = testing::pictureLoader(dir_ / "huge_cache", [&](const std::string&) { return huge; });
  Gtk::Window window;
  window.set_default_size(800, 500);
  ulo::BrindlePhotoGallery gallery(ulo::BrindlePhotoGallery::pictures(*loader, {url}, true), 1, 0, [](int) {}, [] {});
  window.add(gallery);
  window.show_all();
  auto* page = dynamic_cast<ulo::ZoomablePicture*>(gtk::find<ulo::ZoomablePicture>(gallery, [](auto&) { return true; }));
  ASSERT_TRUE(page);
  ASSERT_TRUE(testing::runUntil([&] { return page->hasPicture(); }));
  // Covering 1920 × 1080: 4000 × 3000 scaled by 0.48.
  EXPECT_EQ(page->shownPicture()->get_width(), 1920);
  // Covering takes the larger of the two ratios, 1920 / 4000 = 0.48 over 1080 / 3000 = 0.36, so
  // the height is 3000 × 0.48 = 1440, more than the screen's 1080. The 800 × 500 window plays no
  // part in it.
  EXPECT_EQ(page->shownPicture()->get_height(), 1440);
  window.remove();
}

TEST_F(ToolkitGallery, APictureFliesFromItsCardIntoTheGalleryAndLands) {
  // The picture covers its box as it flies: a 640 × 360 picture in a square box shows its middle 360 × 360.
  EXPECT_EQ(ulo::coverSource(640, 360, {0, 0, 100, 100}), (ulo::HeroRect{140, 0, 360, 360}));
  // Halfway, each number is the mean of its two ends: x is 40 / 2 = 20, y is 300 / 2 = 150, the
  // width (160 + 800) / 2 = 480 and the height (90 + 500) / 2 = 295.
  EXPECT_EQ(ulo::lerpRect({40, 300, 160, 90}, {0, 0, 800, 500}, 0.5), (ulo::HeroRect{20, 150, 480, 295}));

  Gtk::Window window;
  window.set_default_size(800, 500);
  // The flight is laid over this overlay, while ground is its ordinary child and stays. One child
  // left at the end therefore means that the flight is gone.
  Gtk::Overlay layer;
  Gtk::Box ground;
  layer.add(ground);
  window.add(layer);
  window.show_all();
  gtk::waitForPaint(window);
  auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 64, 36);
  picture->fill(0xF08030FF);
  const ulo::HeroEnd card{picture, {40, 300, 160, 90}, ulo::BorderRadius::circular(12)};
  const ulo::HeroEnd gallery{picture, {0, 0, 800, 500}, {}};

  std::vector<double> values;
  bool landed = false;
  auto settings = Gtk::Settings::get_default();
  // fly() follows this desktop setting, so it is switched on here instead of relying on what the
  // machine running the test has.
  settings->property_gtk_enable_animations() = true;
  ulo::HeroFlight* flight = ulo::HeroFlight::fly(
      layer, card, gallery, {.onProgress = [&](double v) { values.push_back(v); }, .onLanded = [&] { landed = true; }});
  ASSERT_TRUE(flight);
  EXPECT_FALSE(landed);
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(window);
    return flight->value() >= 0.4;
  }));
  const double v = flight->value();
  // The checks that follow are about a picture under way. If a slow frame had carried the flight
  // to its end, the sizes would no longer lie strictly between the card's and the gallery's.
  ASSERT_LT(v, 1);
  const ulo::HeroRect mid = flight->rect();
  EXPECT_GT(mid.width, 160);
  EXPECT_LT(mid.width, 800);
  // The top edge goes from 300 to 0 in proportion to value(): at 0.4 it is at 180, and the radius
  // has gone from 12 to 7.2. Position and corners follow the same progress.
  EXPECT_NEAR(mid.y, 300 * (1 - v), 1e-6);
  EXPECT_NEAR(flight->radius().topLeft, 12 * (1 - v), 1e-6) << "the corners square off on the way";
  gtk::drawToPng(window, "toolkit-hero-flight.png");
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(window);
    return landed;
  }));
  // Progress must not run backwards at any frame, and the last report has to be exactly 1, or the
  // picture would stop short of its place.
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(values.back(), 1);
  ASSERT_TRUE(testing::runUntil([&] { return layer.get_children().size() == 1; })) << "the flight leaves the layer";

  // With the desktop's animations off nothing flies: it lands at once.
  settings->property_gtk_enable_animations() = false;
  landed = false;
  // Without animations there is no flight to return, so the result is null, and onLanded runs
  // before fly() returns: landed is checked without a turn of the main loop.
  EXPECT_FALSE(ulo::HeroFlight::fly(layer, card, gallery, {.onLanded = [&] { landed = true; }}));
  EXPECT_TRUE(landed);
  window.remove();
}

}  // namespace
}  // namespace murmel
