// The filter pages in the program's frame (router, overlay) over the fake service, light and dark: the
// selection page with several filters and a broken one, the editor mid-edit and its question before
// leaving, the block lists with the built-in list on, the mute keywords with a preset's dialog; and a
// filter chosen from the home timeline's top action changing what the timeline shows. Pictures go to
// test-artifacts/filters-*.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>

#include "filters_fixture.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/application/application_state.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/router/router_view.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/floating_bar.h"
#include "murmel/theme/brindle_theme_css.h"
#include "ulo/image/brindle_image.h"
#include "ulo/text/one_line_label.h"
#include "ulo/text/twitter_text.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/children.h"
#include "ulo/widgets/controls.h"
#include "murmel/l10n/s.h"

namespace murmel::filters {
namespace {

namespace gtk = testing::gtk;
using timeline::TimelineFilter;

TimelineFilter filterNamed(const std::string& name) {
  auto f = TimelineFilter::empty();
  f.name = name;
  return f;
}

class FilterPagesTest : public HomeOverCapture {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    registerFilterScreens();
    // The home page of this frame is the home timeline alone.
    registerScreen("HomePage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
      const auto& theme = request.container->read(brindleThemeProvider).themeData();
      return Gtk::manage(new timeline_view::HomeTimeline(*request.container, theme, {}));
    });
  }

  FilterPagesTest() { window.set_default_size(600, 900); }
  ~FilterPagesTest() override { stop(); }

  // The program's frame in `dark` or light: the router's pages in the overlay host, at home.
  void open(bool dark) {
    stop();
    // The block list's members come from the file that ships with the program.
    std::vector<state::Override> overrides;
    overrides.push_back(blockListMembersReaderProvider.overrideWithValue(
        [refuse = refuseBlockList](std::string listId) -> async::Task<std::string> {
          if (refuse) throw std::runtime_error("the members file cannot be read");
          return readBlockListMembersAsset(shippedAssets(), std::move(listId));
        }));
    startWith(std::move(overrides));
    const BrindleTheme& theme = dark ? testing::builtInDarkTheme() : testing::builtInLightTheme();
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    ASSERT_TRUE(css.apply(theme));
    container->read(applicationStateProvider.notifier()).set(ApplicationState::initialized);
    auto holder = std::make_shared<std::shared_ptr<router::Router>>();
    scope = std::make_unique<state::ProviderContainer>(
        *container, std::vector<state::Override>{routerProvider().overrideWith([holder](state::Ref&) { return *holder; })});
    router = std::make_shared<router::Router>(murmelRouterConfig(*scope, murmelRoutes(*scope, true), true));
    *holder = router;
    router->start();
    router->go("/a");
    host = Gtk::make_managed<OverlayHost>();
    host->add(*Gtk::make_managed<router::RouterView>(router));
    rootViewHandle().attachOverlay(*host);
    window.add(*host);
    window.show_all();
    testing::runUntilIdle();
  }
  void stop() {
    if (host != nullptr) {
      rootViewHandle().detachOverlay(*host);
      ulo::destroyChild(window, *host);
      host = nullptr;
    }
    // Pages that were closed go on a later turn, before the providers they read.
    testing::runUntilIdle();
    router.reset();
    scope.reset();
    testing::runUntilIdle();
  }

  timeline::TimelineFilterNotifier& filters() { return scope->read(timeline::timelineFilterProvider.notifier()); }
  template <class W>
  W* shown() {
    return gtk::find<W>(*host, [](W& w) { return w.get_mapped(); });
  }
  template <class W>
  W& waitFor() {
    W* found = nullptr;
    EXPECT_TRUE(testing::runUntil([&] { return (found = shown<W>()) != nullptr; }));
    if (found == nullptr) throw std::runtime_error("not shown");
    return *found;
  }
  Gtk::Widget* named(const std::string& name) {
    return gtk::find<Gtk::Widget>(*host, [&](Gtk::Widget& w) { return w.get_name() == name && w.get_mapped(); });
  }
  // Clicks the shown widget named `name` with the pointer.
  void press(const std::string& name) {
    Gtk::Widget* widget = named(name);
    ASSERT_NE(widget, nullptr) << name;
    gtk::pointerClick(*widget);
  }
  void shoot(const std::string& name, bool dark) {
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    gtk::drawToPng(window, "filters-" + name + (dark ? "-dark.png" : "-light.png"));
  }
  std::vector<std::string> homeIds() {
    std::vector<std::string> ids;
    for (const auto& t : scope->read(timeline::homeTimelineProvider).tweets()) ids.push_back(t.originalId);
    return ids;
  }

  bool refuseBlockList = false;  // the block list's members cannot be read: its import is refused
  Gtk::Window window;
  testing::ThemedSheet css{window};
  std::unique_ptr<state::ProviderContainer> scope;
  std::shared_ptr<router::Router> router;
  OverlayHost* host = nullptr;
};

TEST_F(FilterPagesTest, SelectionPageWithSeveralFiltersAndABrokenOne) {
  std::vector<TimelineFilter> made;
  for (const char* n : {"Pictures only", "No spoilers", "Cats and dogs"}) made.push_back(filterNamed(n));
  made[1].excludes.hashtags = {"#spoilers"};
  for (bool dark : {false, true}) {
    (void)store->setStringList(timeline::kTimelineFiltersKey, {"{\"uuid\": 7"});
    (void)store->setStringList(timeline::kActiveTimelineFiltersKey, {});
    open(dark);
    auto& s = filters();
    for (const auto& f : made) s.addTimelineFilter(f);
    s.selectHomeTimelineFilter(made[1].uuid);
    s.selectListTimelineFilter(made[1].uuid, std::string("7"), std::string("Friends"));
    s.selectUserTimelineFilter(made[2].uuid, std::nullopt);
    (void)router->pushNamed("home_timeline_filter");
    auto& page = waitFor<TimelineFilterSelection>();
    testing::runUntilIdle();
    std::vector<std::string> order;
    gtk::find<TimelineFilterCard>(page, [&](TimelineFilterCard& c) {
      order.push_back(c.entry().timelineFilter.name);
      return false;
    });
    EXPECT_EQ(order, (std::vector<std::string>{"No spoilers", "Cats and dogs", "Pictures only"}));
    auto* chosen = gtk::find<TimelineFilterCard>(page, [](TimelineFilterCard& c) { return c.entry().isSelected; });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->appliedText().get_text(), "used for home timeline, Friends");
    EXPECT_NE(named("remove-filter"), nullptr);
    EXPECT_EQ(named("only-for"), nullptr) << "never on the home page";
    ASSERT_NE(named("broken-filter"), nullptr);
    shoot("selection", dark);

    // A filter's sheet duplicates it; the copy is used nowhere.
    auto* cats = named("filter-card-Cats and dogs");
    ASSERT_NE(cats, nullptr);
    auto* actions = gtk::find<Gtk::Button>(*cats, [](Gtk::Button& b) { return b.get_accessible()->get_name() == S::current().moreActions(); });
    ASSERT_NE(actions, nullptr);
    gtk::pointerClick(*actions);
    ASSERT_TRUE(testing::runUntil([&] { return named("sheet-duplicate") != nullptr; }));
    testing::runUntilIdle();
    // The button opened the sheet alone: the card under it chose nothing and the page stays.
    EXPECT_NE(shown<TimelineFilterSelection>(), nullptr);
    EXPECT_EQ(timeline::homeFilterOf(scope->read(timeline::timelineFilterProvider)), made[1]);
    if (!dark) shoot("sheet", dark);
    press("sheet-duplicate");
    ASSERT_TRUE(testing::runUntil([&] { return named("sheet-duplicate") == nullptr; }));
    EXPECT_EQ(scope->read(timeline::timelineFilterProvider).timelineFilters.size(), 4U);

    // The broken one can be deleted; the others stay (its button is the one of the list rebuilt for the copy).
    testing::runUntilIdle();
    press("delete-broken-filter");
    EXPECT_TRUE(testing::runUntil([&] { return named("broken-filter") == nullptr; }));
    EXPECT_EQ(scope->read(timeline::timelineFilterProvider).timelineFilters.size(), 4U);
  }

  // A user's page offers "only for" that user.
  data::UserData ada;
  ada.id = "42";
  ada.screenName = "ada";
  (void)router->pop();
  (void)router->pushNamed("user_timeline_filter", {{"userId", ada.id}}, {}, std::any(ada));
  ASSERT_TRUE(testing::runUntil([&] { return named("only-for") != nullptr; }));
  shoot("selection-user", true);
}

TEST_F(FilterPagesTest, CreationMidEditAsksBeforeLeavingAndSavesForTheTimeline) {
  for (bool dark : {false, true}) {
    open(dark);
    (void)router->pushNamed("home_timeline_filter");
    (void)waitFor<TimelineFilterSelection>();
    ASSERT_NE(named("add-new-filter"), nullptr) << "no filters yet: only the add button";
    press("add-new-filter");
    auto& editor = waitFor<TimelineFilterCreation>();
    EXPECT_EQ(editor.nameField().get_text(), "New filter");
    EXPECT_TRUE(editor.saveButton().get_sensitive());

    editor.nameField().set_text("");
    testing::runUntilIdle();
    EXPECT_FALSE(editor.saveButton().get_sensitive());
    EXPECT_NE(gtk::findLabel(editor, "enter a name"), nullptr);
    editor.nameField().set_text("Quiet home");
    editor.editor().addExcludingPhrase("trump");
    editor.editor().addExcludingHashtags("#breaking");
    editor.editor().updateExcludeRetweets(true);
    editor.editor().updateIncludeImages(true);
    testing::runUntilIdle();
    window.resize(600, 1300);
    shoot("creation", dark);
    window.resize(600, 900);

    editor.leave();
    ASSERT_TRUE(testing::runUntil([&] { return named("discard-question") != nullptr; }));
    shoot("creation-discard", dark);
    press("discard-cancel");
    EXPECT_TRUE(testing::runUntil([&] { return named("discard-question") == nullptr; }));
    EXPECT_EQ(shown<TimelineFilterCreation>(), &editor) << "cancel keeps the page and its edits";
    EXPECT_EQ(editor.editor().state().excludes.phrases, std::vector<std::string>{"trump"});

    if (!dark) {
      // Discarding leaves the store as it was.
      editor.leave();
      ASSERT_TRUE(testing::runUntil([&] { return named("discard-confirm") != nullptr; }));
      press("discard-confirm");
      EXPECT_TRUE(testing::runUntil([&] { return shown<TimelineFilterCreation>() == nullptr; }));
      EXPECT_TRUE(scope->read(timeline::timelineFilterProvider).timelineFilters.empty());
      continue;
    }
    // Saving adds the filter and chooses it for the timeline the page was opened for.
    gtk::pointerClick(editor.saveButton());
    EXPECT_TRUE(testing::runUntil([&] { return shown<TimelineFilterCreation>() == nullptr; }));
    const auto& state = scope->read(timeline::timelineFilterProvider);
    ASSERT_EQ(state.timelineFilters.size(), 1U);
    EXPECT_EQ(state.timelineFilters[0].name, "Quiet home");
    EXPECT_EQ(timeline::homeFilterOf(state), state.timelineFilters[0]);
  }
}

// The colour a label is drawn in.
std::string labelColour(Gtk::Label& label) {
  return label.get_style_context()->get_color(label.get_state_flags()).to_string();
}

// The drawn pixel at (x, y), as 0xRRGGBB.
std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& drawn, int x, int y) {
  drawn->flush();
  const auto* row = reinterpret_cast<const std::uint32_t*>(drawn->get_data() + static_cast<std::ptrdiff_t>(y) * drawn->get_stride());
  return row[x] & 0xFFFFFFu;
}

// The editor's name field stands without a label above it; a filter's sheet stands on the window's bottom
// edge, its top corners rounded and its bottom ones square, with "edit" and "duplicate" in the colours of
// any text and only "delete" in the error colour.
TEST_F(FilterPagesTest, TheEditorsNameStandsAloneAndAFiltersSheetStandsOnTheBottomEdge) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    open(dark);
    filters().addTimelineFilter(filterNamed("Cats and dogs"));
    (void)router->pushNamed("home_timeline_filter");
    (void)waitFor<TimelineFilterSelection>();
    testing::runUntilIdle();

    auto* actions = gtk::find<Gtk::Button>(*named("filter-card-Cats and dogs"), [](Gtk::Button& b) {
      return b.get_accessible()->get_name() == S::current().moreActions();
    });
    ASSERT_NE(actions, nullptr);
    gtk::pointerClick(*actions);
    ASSERT_TRUE(testing::runUntil([&] { return named("sheet-duplicate") != nullptr; }));
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    const auto drawn = gtk::drawToPng(window, std::string("filters-sheet-bottom") + (dark ? "-dark.png" : "-light.png"));
    Gtk::Widget* sheet = named("sheet-duplicate");
    while (sheet != nullptr && !sheet->get_style_context()->has_class("bottom-sheet")) sheet = sheet->get_parent();
    ASSERT_NE(sheet, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(sheet->translate_coordinates(window, 0, 0, x, y));
    const int w = sheet->get_allocated_width(), h = sheet->get_allocated_height();
    EXPECT_EQ(y + h, window.get_allocated_height()) << "on the bottom edge";
    // The surface shows at the middle of its edges; the barrier at its top corners, not at its bottom ones.
    const std::uint32_t surface = pixelAt(drawn, x + w / 2, y + 1);
    EXPECT_EQ(pixelAt(drawn, x + w / 2, y + h - 1), surface);
    EXPECT_NE(pixelAt(drawn, x, y), surface) << "top left rounded";
    EXPECT_NE(pixelAt(drawn, x + w - 1, y), surface) << "top right rounded";
    EXPECT_EQ(pixelAt(drawn, x, y + h - 1), surface) << "bottom left square";
    EXPECT_EQ(pixelAt(drawn, x + w - 1, y + h - 1), surface) << "bottom right square";

    // The toolkit's sheet header: the name in bold, centred over the sheet with the base spacing round it;
    // the rows are the toolkit's list rows.
    auto* header = gtk::findLabel(*sheet, "Cats and dogs");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->get_label().raw().starts_with("<b>"));
    int hx = 0, hy = 0;
    ASSERT_TRUE(header->translate_coordinates(*sheet, 0, 0, hx, hy));
    EXPECT_NEAR(hx + header->get_allocated_width() / 2.0, w / 2.0, 1.0) << "header centred";
    const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(
                                          scope->read(brindleThemeProvider).themeData()).base + 0.5);
    EXPECT_EQ(header->get_margin_top(), base);
    EXPECT_EQ(header->get_margin_start(), base);
    for (const char* row : {"delete", "edit", "duplicate"}) {
      EXPECT_NE(dynamic_cast<ulo::UloListTile*>(named(std::string("sheet-") + row)), nullptr) << row;
    }

    auto* column = gtk::find<Gtk::Box>(*sheet, [](Gtk::Box&) { return true; });
    ASSERT_NE(column, nullptr);
    auto* plain = Gtk::make_managed<Gtk::Label>("plain");
    column->pack_start(*plain, Gtk::PACK_SHRINK);
    plain->show();
    testing::runUntilIdle();
    for (const char* row : {"edit", "duplicate"}) {
      auto* label = gtk::findLabel(*named(std::string("sheet-") + row), row);
      ASSERT_NE(label, nullptr) << row;
      EXPECT_EQ(labelColour(*label), labelColour(*plain)) << row;
    }
    auto* remove = gtk::findLabel(*named("sheet-delete"), "delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_NE(labelColour(*remove), labelColour(*plain));
    press("sheet-edit");

    auto& editor = waitFor<TimelineFilterCreation>();
    EXPECT_EQ(editor.nameField().get_text(), "Cats and dogs");
    EXPECT_EQ(gtk::findLabel(editor, "name"), nullptr) << "no label above the field";
    const char* heard = atk_object_get_name(gtk_widget_get_accessible(editor.nameField().Gtk::Widget::gobj()));
    EXPECT_EQ(std::string(heard != nullptr ? heard : ""), "name");
    shoot("creation-name", dark);
  }
}

// With no filters, the add button stands in the middle of the height left under the app bar.
TEST_F(FilterPagesTest, TheAddButtonStandsInTheMiddleOfTheRoomUnderTheAppBar) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    open(dark);
    (void)router->pushNamed("home_timeline_filter");
    auto& page = waitFor<TimelineFilterSelection>();
    ASSERT_TRUE(testing::runUntil([&] { return named("add-new-filter") != nullptr; }));
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    auto* frame = gtk::find<ulo::FloatingAppBar>(page, [](ulo::FloatingAppBar&) { return true; });
    ASSERT_NE(frame, nullptr);
    int barX = 0, barY = 0, addX = 0, addY = 0, frameX = 0, frameY = 0;
    ASSERT_TRUE(frame->bar().translate_coordinates(window, 0, 0, barX, barY));
    ASSERT_TRUE(named("add-new-filter")->translate_coordinates(window, 0, 0, addX, addY));
    ASSERT_TRUE(frame->translate_coordinates(window, 0, 0, frameX, frameY));
    const double roomTop = barY + frame->bar().get_allocated_height();
    const double roomBottom = frameY + frame->get_allocated_height();
    EXPECT_NEAR(addY + named("add-new-filter")->get_allocated_height() / 2.0, (roomTop + roomBottom) / 2.0, 2.0);
    shoot("no-filters", dark);
  }
}

// A block list's card leads with its glyph; a list without one shows its picture, 40 by 40; a list with
// neither leads with nothing.
TEST_F(FilterPagesTest, ABlockListCardLeadsWithItsGlyphElseItsPicture) {
  open(false);
  const ulo::ThemeData& theme = testing::builtInLightTheme().themeData();
  const std::string picture = "https://pbs.twimg.com/list_banner_img/1/list.jpg";
  struct Case {
    const char* name;
    std::optional<std::string> icon;
    std::string iconUrl;
    bool glyph;
    bool picture;
  };
  for (const Case& c : std::vector<Case>{{"glyph and picture", "view-list-bullet-symbolic", picture, true, false},
                                         {"picture alone", std::nullopt, picture, false, true},
                                         {"neither", std::nullopt, "", false, false}}) {
    data::TwitterListData list;
    list.id = "7";
    list.name = "Spam accounts";
    list.icon = c.icon;
    list.iconUrl = c.iconUrl;
    Gtk::Box holder;
    holder.pack_start(*blackListCard(*container, theme, list, {}), Gtk::PACK_SHRINK);
    auto* image = gtk::find<ulo::BrindleImage>(holder, [](ulo::BrindleImage&) { return true; });
    auto* glyph = gtk::find<Gtk::Image>(holder, [](Gtk::Image& i) { return i.get_pixel_size() == 35; });
    EXPECT_EQ(glyph != nullptr, c.glyph) << c.name;
    ASSERT_EQ(image != nullptr, c.picture) << c.name;
    if (image != nullptr) {
      EXPECT_EQ(image->sourceUrl(), picture);
      int width = 0, height = 0;
      image->get_size_request(width, height);
      EXPECT_EQ(width, 40);
      EXPECT_EQ(height, 40);
    }
  }
}

// Each card's name fades out on one line and its description is large body text of at most two lines, as
// on the lists page; the own list and the built-in list are two groups, padded each, so two paddings apart.
TEST_F(FilterPagesTest, BlockListCardsShowTheListCardsTextsTwoPaddingsApart) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    open(dark);
    (void)router->pushNamed("black_list_show", {{"userId", "1500000000000000042"}});
    (void)waitFor<BlackListShowPage>();
    ASSERT_TRUE(testing::runUntil([&] { return named("block-list-switch") != nullptr; }));
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    const double base = ulo::UloSpacingThemeExtension::spacing(container->read(brindleThemeProvider).themeData()).base;
    Gtk::Widget* own = named("block-list-own");
    Gtk::Widget* builtIn = named("block-list-" + std::string(kBuiltInBlockListId));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(builtIn, nullptr);
    int ownX = 0, ownY = 0, builtInX = 0, builtInY = 0;
    ASSERT_TRUE(own->translate_coordinates(window, 0, 0, ownX, ownY));
    ASSERT_TRUE(builtIn->translate_coordinates(window, 0, 0, builtInX, builtInY));
    EXPECT_NEAR(builtInY - (ownY + own->get_allocated_height()), 2 * base, 0.5);
    EXPECT_EQ(builtInX, ownX);
    Pango::Rectangle ink, logical;
    for (const data::TwitterListData& list : {ownBlockListData(), builtInBlockListData()}) {
      SCOPED_TRACE(list.name);
      Gtk::Widget* card = named(list.id.empty() ? "block-list-own" : "block-list-" + list.id);
      auto* title = gtk::find<ulo::FadingLabel>(*card, [&](ulo::FadingLabel& l) { return l.get_text() == list.name; });
      ASSERT_NE(title, nullptr);
      EXPECT_TRUE(title->get_style_context()->has_class("title-small"));
      // The description shows whole, or cut with an ellipsis where its second line ends.
      auto* clip = gtk::find<ulo::LineClip>(*card, [](ulo::LineClip&) { return true; });
      ASSERT_NE(clip, nullptr);
      ASSERT_EQ(clip->get_children().size(), 1u);
      auto* description = dynamic_cast<Gtk::Label*>(clip->get_children().front());
      ASSERT_NE(description, nullptr);
      const std::string shown = description->get_text();
      EXPECT_TRUE(shown == list.description ||
                  (shown.ends_with("\u2026") && list.description.starts_with(shown.substr(0, shown.size() - 3))))
          << shown;
      EXPECT_TRUE(description->get_style_context()->has_class("body-large"));
      EXPECT_FALSE(description->get_style_context()->has_class("dim-label"));
      EXPECT_EQ(description->get_lines(), 2);
      EXPECT_EQ(description->get_ellipsize(), Pango::ELLIPSIZE_END);
      // Two lines at most, however many paragraphs: what shows is no higher than two of its lines.
      description->get_layout()->get_line(0)->get_pixel_extents(ink, logical);
      const int lineHeight = logical.get_height();
      EXPECT_LE(clip->get_allocated_height(), 2 * lineHeight + 1);
    }
    shoot("block-list-cards", dark);
  }
}

TEST_F(FilterPagesTest, BlockListsWithTheBuiltInListOn) {
  for (bool dark : {false, true}) {
    open(dark);
    (void)router->pushNamed("black_list_show", {{"userId", "1500000000000000042"}});
    (void)waitFor<BlackListShowPage>();
    ASSERT_TRUE(testing::runUntil([&] { return named("block-list-switch") != nullptr; }));
    // The shipped members file is empty: switching on imports nobody and opens the list. A pressed switch
    // moves at once but keeps its state; the page rebuilt after the import shows the stored state, so that is
    // what is waited for (the pressed switch is destroyed by that rebuild).
    press("block-list-switch");
    ASSERT_TRUE(testing::runUntil([&] {
      auto* toggle = static_cast<Gtk::Switch*>(named("block-list-switch"));
      return toggle != nullptr && toggle->get_state();
    }));
    EXPECT_NE(named("block-list-own"), nullptr);
    EXPECT_TRUE(testing::runUntil([&] { return !host->loadingText(); })) << "the overlays close";
    shoot("block-lists", dark);
    press("block-list-switch");
    ASSERT_TRUE(testing::runUntil([&] {
      auto* toggle = static_cast<Gtk::Switch*>(named("block-list-switch"));
      return toggle != nullptr && !toggle->get_state();
    }));
  }
}

TEST_F(FilterPagesTest, AClickOnASwitchsKnobChangesItOnceAndARefusedImportLeavesTheStoredState) {
  refuseBlockList = true;
  open(false);
  // A filter's switch row: its knob, pressed through the X server, is one change of the filter.
  (void)router->pushNamed("home_timeline_filter");
  (void)waitFor<TimelineFilterSelection>();
  press("add-new-filter");
  auto& editor = waitFor<TimelineFilterCreation>();
  for (const char* row : {"include-image(s)", "exclude-retweets"}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(testing::runUntil([&] { return named(row) != nullptr; }));
    auto* tile = dynamic_cast<ulo::UloSwitchTile*>(named(row));
    ASSERT_NE(tile, nullptr);
    Gtk::Switch& knob = tile->toggle();
    ASSERT_FALSE(knob.get_active());
    gtk::pointerClick(knob, knob.get_allocated_width() / 4, knob.get_allocated_height() / 2);
    testing::runUntilIdle();
  }
  EXPECT_TRUE(editor.editor().state().includes.image);
  EXPECT_TRUE(editor.editor().state().excludes.retweets);
  ASSERT_TRUE(testing::runUntil([&] { return named("include-image(s)") != nullptr; }));
  EXPECT_TRUE(dynamic_cast<ulo::UloSwitchTile*>(named("include-image(s)"))->toggle().get_active());

  // The built-in block list's switch, on its knob, with an import that fails: the switch shows the stored
  // state (off), not its knob moved over a track left off.
  (void)router->pushNamed("black_list_show", {{"userId", "1500000000000000042"}});
  (void)waitFor<BlackListShowPage>();
  ASSERT_TRUE(testing::runUntil([&] { return named("block-list-switch") != nullptr; }));
  auto* toggle = static_cast<Gtk::Switch*>(named("block-list-switch"));
  ASSERT_FALSE(toggle->get_state());
  gtk::pointerClick(*toggle, toggle->get_allocated_width() / 4, toggle->get_allocated_height() / 2);
  ASSERT_TRUE(testing::runUntil([&] { return host->toastText() == "the block list could not be imported"; }));
  ASSERT_TRUE(testing::runUntil([&] { return !host->loadingText(); })) << "the import ends";
  testing::runUntilIdle();
  toggle = static_cast<Gtk::Switch*>(named("block-list-switch"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->get_state()) << "nothing was stored";
  EXPECT_FALSE(toggle->get_active()) << "the knob went back to the stored state";
  shoot("block-lists-refused", false);
}

TEST_F(FilterPagesTest, MuteKeywordsWithAPresetDialog) {
  for (bool dark : {false, true}) {
    open(dark);
    (void)router->pushNamed("mutes_list_show", {{"userId", "1500000000000000042"}});
    auto& page = waitFor<MutesListShowPage>();
    page.removeAll();
    page.field().set_text("   ");
    page.add();
    EXPECT_TRUE(page.notifier().state().empty()) << "blanks add nothing";
    page.field().set_text("spoiler, leak");
    page.add();
    page.addPreset(muteListItems().at(2));
    testing::runUntilIdle();
    EXPECT_EQ(page.notifier().state().at(1), "leak");
    page.showPreset(muteListItems().at(2));
    ASSERT_TRUE(testing::runUntil([&] { return named("preset-dialog") != nullptr; }));
    shoot("mute-keywords", dark);
    press("preset-ok");
    EXPECT_TRUE(testing::runUntil([&] { return named("preset-dialog") == nullptr; }));
  }
}

// The mute keyword page as laid out: the presets in a box 270 high, each card 8 in; the field with its label
// in its outline (in the text's place at rest, on the outline once focused, the hint showing then), the
// buttons 16 below it and the chips 16 below them, 8 apart in runs 8 apart; "Add" and "Remove All" each show
// the loading overlay.
TEST_F(FilterPagesTest, TheMuteKeywordPageLaysOutItsBoxFieldAndChips) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    open(dark);
    (void)router->pushNamed("mutes_list_show", {{"userId", "1500000000000000042"}});
    auto& page = waitFor<MutesListShowPage>();
    page.removeAll();
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    const auto at = [&](Gtk::Widget& w) {
      int x = 0, y = 0;
      EXPECT_TRUE(w.translate_coordinates(window, 0, 0, x, y));
      return std::pair<int, int>{x, y};
    };
    Gtk::Widget* box = named("mute_keyword_listView");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_allocated_height(), 270);
    for (const MuteList& preset : muteListItems()) {
      Gtk::Widget* card = named("preset-" + preset.id);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(at(*card).first - at(*box).first, 8) << preset.id;
      EXPECT_EQ(box->get_allocated_width() - card->get_allocated_width(), 16) << preset.id;
    }
    EXPECT_EQ(at(*named("preset-" + muteListItems().front().id)).second - at(*box).second, 8);

    // One "mute Keyword" on the page: the field's own label.
    std::vector<Gtk::Label*> labels;
    gtk::find<Gtk::Label>(*host, [&](Gtk::Label& l) {
      if (l.get_mapped() && l.get_text() == "mute Keyword") labels.push_back(&l);
      return false;
    });
    ASSERT_EQ(labels.size(), 1u);
    Gtk::Label& label = *labels.front();
    auto* frame = dynamic_cast<Gtk::Overlay*>(label.get_parent());
    ASSERT_NE(frame, nullptr);
    Gtk::Entry& field = page.field();
    const auto middle = [&](Gtk::Widget& w) { return at(w).second + w.get_allocated_height() / 2.0; };
    EXPECT_NEAR(middle(label), middle(field), 1.5) << "at rest the label stands in the text's place";
    const auto hintShown = [&] {
      return gtk::find<Gtk::Label>(*frame, [](Gtk::Label& l) {
               return l.get_mapped() && l.get_text() == "add mute Keyword, filter timeline tweet";
             }) != nullptr;
    };
    EXPECT_FALSE(hintShown());
    field.grab_focus();
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    EXPECT_NEAR(middle(label), at(field).second, 2.5) << "focused, the label stands on the outline's top";
    EXPECT_TRUE(hintShown());
    EXPECT_LT(label.get_allocated_height(), field.get_allocated_height() / 2);
    shoot("mute-keyword-field-focused", dark);

    Gtk::Widget* buttons = named("mute-add")->get_parent();
    EXPECT_EQ(at(*buttons).second - (at(*frame).second + frame->get_allocated_height()), 16);

    // "Add" and "Remove All", pressed through the display server, each show the loading overlay and close it.
    auto* barrier = gtk::find<Gtk::EventBox>(*host, [](Gtk::EventBox& e) {
      return e.get_style_context()->has_class("murmel-loading-barrier");
    });
    ASSERT_NE(barrier, nullptr);
    int loadings = 0;
    sigc::connection counting = barrier->signal_show().connect([&] { ++loadings; });
    field.set_text("spoiler");
    press("mute-add");
    ASSERT_TRUE(testing::runUntil([&] { return page.notifier().state() == std::vector<std::string>{"spoiler"}; }));
    EXPECT_EQ(loadings, 1);
    press("mute-remove-all");
    ASSERT_TRUE(testing::runUntil([&] { return page.notifier().state().empty(); }));
    EXPECT_EQ(loadings, 2);
    EXPECT_TRUE(testing::runUntil([&] { return !host->loadingText(); }));
    counting.disconnect();

    std::vector<std::string> words;
    for (int i = 0; i < 24; ++i) words.push_back(std::string(static_cast<std::size_t>(1 + (i * 7) % 13), static_cast<char>('a' + i)));
    page.notifier().addAll(words);
    Gtk::Widget* chips = nullptr;
    std::vector<Gtk::Widget*> shown;
    ASSERT_TRUE(testing::runUntil([&] {
      testing::runUntilIdle();
      shown.clear();
      if ((chips = named("keyword-chips")) == nullptr) return false;
      gtk::find<Gtk::Widget>(*chips, [&](Gtk::Widget& w) {
        if (w.get_name() == "keyword-chip") shown.push_back(&w);
        return false;
      });
      return shown.size() == words.size();
    }));
    gtk::waitForPaint(window);
    EXPECT_EQ(at(*chips).second - (at(*buttons).second + buttons->get_allocated_height()), 16);
    int runs = 1;
    for (std::size_t i = 1; i < shown.size(); ++i) {
      const auto [x, y] = at(*shown[i]);
      const auto [prevX, prevY] = at(*shown[i - 1]);
      if (y == prevY) {
        EXPECT_EQ(x - (prevX + shown[i - 1]->get_allocated_width()), 8) << words[i];
      } else {
        ++runs;
        EXPECT_EQ(x, at(*chips).first) << words[i];
        EXPECT_EQ(y - (prevY + shown[i - 1]->get_allocated_height()), 8) << words[i];
      }
    }
    EXPECT_GT(runs, 1);
    shoot("mute-keyword-chips", dark);
    page.removeAll();
  }
}

TEST_F(FilterPagesTest, APresetsAddAllButtonAddsItsWordsAndOpensNothingElse) {
  // The button lies on the preset's row, whose click opens the preset's words: pressed through the X
  // server, it adds them and the row stays shut; the row's text then opens them.
  open(false);
  (void)router->pushNamed("mutes_list_show", {{"userId", "1500000000000000042"}});
  auto& page = waitFor<MutesListShowPage>();
  page.removeAll();
  const MuteList& preset = muteListItems().at(2);
  press("add-all-" + preset.id);
  ASSERT_TRUE(testing::runUntil([&] { return !page.notifier().state().empty(); })) << "the words were added";
  for (const std::string& word : preset.keywords()) {
    EXPECT_NE(std::find(page.notifier().state().begin(), page.notifier().state().end(), word),
              page.notifier().state().end())
        << word;
  }
  testing::runUntilIdle();
  EXPECT_EQ(named("preset-dialog"), nullptr) << "the row's own click opened the preset as well";
  Gtk::Widget* row = named("preset-" + preset.id);
  ASSERT_NE(row, nullptr);
  gtk::pointerClick(*row, row->get_allocated_width() / 4, row->get_allocated_height() / 2);
  EXPECT_TRUE(testing::runUntil([&] { return named("preset-dialog") != nullptr; })) << "a click on the row's text";
}

TEST_F(FilterPagesTest, AFilterChosenFromTheTopActionChangesTheTimeline) {
  open(false);
  auto quiet = filterNamed("Quiet home");
  quiet.excludes.phrases = {"trump"};
  filters().addTimelineFilter(quiet);
  filters().addTimelineFilter(filterNamed("Everything"));
  ASSERT_TRUE(testing::runUntil([&] { return homeIds().size() > 0; }))
      << router->location() << " " << scope->read(timeline::homeTimelineProvider).isLoading()
      << scope->read(timeline::homeTimelineProvider).isError() << scope->read(timeline::homeTimelineProvider).isNoData();
  const auto before = homeIds();
  ASSERT_TRUE(HomeOverCapture::holds(before, "2085472697924890822"));  // "TRUMP: ..."

  auto* button = static_cast<Gtk::Button*>(named("timeline-filter-button"));
  ASSERT_NE(button, nullptr);
  gtk::pointerClick(*button);
  auto& page = waitFor<TimelineFilterSelection>();
  testing::runUntilIdle();
  auto* card = gtk::find<TimelineFilterCard>(
      page, [](TimelineFilterCard& c) { return c.entry().timelineFilter.name == "Quiet home"; });
  ASSERT_NE(card, nullptr);
  gtk::pointerClick(*card);
  EXPECT_TRUE(testing::runUntil([&] { return shown<TimelineFilterSelection>() == nullptr; })) << "choosing closes";
  EXPECT_EQ(timeline::homeFilterOf(scope->read(timeline::timelineFilterProvider)), quiet);
  ASSERT_TRUE(testing::runUntil([&] {
    const auto ids = homeIds();
    return !ids.empty() && ids != before;
  })) << "the timeline reloads with the filter";
  const auto after = homeIds();
  EXPECT_FALSE(HomeOverCapture::holds(after, "2085472697924890822"));
  EXPECT_TRUE(HomeOverCapture::holds(after, "2085471763383853110"));
}

// Each page's app bar floats: it scrolls away with the content and comes back as soon as the reader
// scrolls back. The block lists and the mute keywords also carry the scroll-to-top button: more than a
// viewport down and scrolling back, it shows.
TEST_F(FilterPagesTest, TheAppBarsFloatAndTheListsScrollBackToTheTop) {
  window.set_default_size(600, 240);
  struct Case {
    std::string route;
    bool scrollToTop;
  };
  for (const Case& c : {Case{"black_list_show", true}, Case{"mutes_list_show", true},
                        Case{"timeline_filter_creation", false}}) {
    SCOPED_TRACE(c.route);
    open(false);
    if (c.route == "timeline_filter_creation") {
      (void)router->pushNamed("home_timeline_filter");
      (void)waitFor<TimelineFilterSelection>();
      ASSERT_NE(named("add-new-filter"), nullptr);
      gtk::scrollIntoView(*named("add-new-filter"));
      press("add-new-filter");
      (void)waitFor<TimelineFilterCreation>();
    } else {
      (void)router->pushNamed(c.route, {{"userId", "1500000000000000042"}});
    }
    if (c.route == "black_list_show") {
      (void)waitFor<BlackListShowPage>();
      ASSERT_TRUE(testing::runUntil([&] { return named("block-list-switch") != nullptr; }));
    }
    if (c.route == "mutes_list_show") waitFor<MutesListShowPage>().addPreset(muteListItems().at(2));
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    // The block lists are two cards: they fill no two windows, so only their frame is looked at.
    if (c.route == "black_list_show") {
      auto* floating = shown<ulo::FloatingAppBar>();
      ASSERT_NE(floating, nullptr) << "the app bar floats over the page";
      EXPECT_NE(gtk::find<ulo::ScrollToTop>(*floating, [](ulo::ScrollToTop&) { return true; }), nullptr);
      continue;
    }
    EXPECT_TRUE(testing::appBarFloats(*host, c.scrollToTop, [&] { shoot(c.route + "-scrolled", false); }));
  }
}

}  // namespace
}  // namespace murmel::filters
