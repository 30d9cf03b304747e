// The lists page and a list's members on the fake service, in the light and the dark theme: the cards
// (picture, padlock, owner, pin), a card opening its list, the page as the home tabs' list picker adding
// the picked list as a tab, and the members of a list from a captured page. Pictures:
// test-artifacts/lists-*.png.

#include <array>

#include <boost/json.hpp>

#include "murmel/data_test/captures.h"
#include "murmel/home/home_screens.h"
#include "murmel/home/home_tab_configuration_notifier.h"
#include "murmel/home/home_tab_customization.h"
#include "murmel/list/list_pages.h"
#include "ulo/icons/icons.h"
#include "ulo/image/brindle_image.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "users_screens.h"

namespace murmel::list {
namespace {

using namespace users_test;

const char* kOperations = R"({"ListsManagementPageTimeline": {"queryId": "qLists", "variables": {}}, "ListMembers": {"queryId": "qMembers", "variables": {}}})";

// One list item of the lists-management page.
boost::json::object listItem(const std::string& id, const std::string& name, const std::string& description,
                             const std::string& mode, bool icon, bool pinned) {
  boost::json::object list{{"id_str", id}, {"name", name}, {"description", description}, {"mode", mode},
                           {"pinning", pinned}, {"member_count", 20}};
  if (icon) list["custom_banner_media"] = {{"media_info", {{"original_img_url", "https://pbs.twimg.com/list_banner_img/" + id}}}};
  list["user_results"] = {{"result", {{"__typename", "User"}, {"id", "VXNlcjoyMjQ0OTk0OTQ1"}, {"rest_id", "2244994945"},
                                      {"legacy", {{"name", "Developers"}, {"screen_name", "XDevelopers"},
                                                  {"profile_image_url_https", "https://pbs.twimg.com/profile_images/1/x_normal.jpg"}}}}}};
  return {{"entryId", "list-" + id},
          {"item", {{"itemContent", {{"itemType", "TimelineTwitterList"}, {"__typename", "TimelineTwitterList"}, {"list", list}}}}}};
}

std::string listsPage(const std::string& firstName = "GTK folks") {
  boost::json::array items{
      listItem("1600000000000000001", firstName, "Toolkit people: maintainers, designers and the odd font nerd.",
               "Private", true, true),
      listItem("1600000000000000002", "Desktop news", "", "Public", false, false),
      listItem("1600000000000000003", "Typography", "Letters, kerning and everything between them.", "public", true,
               false)};
  boost::json::object module{{"entryId", "owned-subscribed-list-module-0"}, {"sortIndex", "1"},
                             {"content", {{"entryType", "TimelineTimelineModule"}, {"__typename", "TimelineTimelineModule"},
                                          {"displayType", "Vertical"}, {"clientEventInfo", boost::json::object()}, {"items", items}}}};
  boost::json::object timeline{{"instructions", {{{"type", "TimelineAddEntries"}, {"entries", {module}}}}}};
  return boost::json::serialize(boost::json::object{
      {"data", {{"viewer", {{"list_management_timeline", {{"timeline", timeline}}}}}}}});
}

class ListScreens : public UsersScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    registerListScreens();
    home::registerHomeScreens();
  }
  ListScreens() {
    service.on("GET", "/i/api/graphql/qLists/ListsManagementPageTimeline", Reply::json(listsPage()));
    service.on("GET", "/i/api/graphql/qMembers/ListMembers",
               Reply::json(data_test::readCapture("twscrape/raw_list_members.json")));
    restart(kOperations, kUser);
  }
  ListShowPage& lists(std::any arguments) {
    auto& shown = show(dynamic_cast<ListShowPage*>(build("ListShowPage", std::move(arguments))));
    EXPECT_TRUE(testing::runUntil([&] { return shown.card(2) != nullptr; }));
    return shown;
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
};

TEST_F(ListScreens, TheListsAsCardsAndAListsMembersInBothThemes) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    ListShowPage& page = lists(UserListPageArgs{kUser.id, {}});
    ASSERT_EQ(page.shown().size(), 3u);
    EXPECT_TRUE(page.card(0)->showsLock());
    EXPECT_TRUE(page.card(0)->showsPicture());
    EXPECT_FALSE(page.card(1)->showsLock());
    EXPECT_FALSE(page.card(1)->showsPicture());
    EXPECT_TRUE(page.card(2)->showsOwner());
    // The pin tells a pinned list by its shape, filled, from the outline of the others.
    const auto pin = [&](std::size_t i) {
      auto* image = gtk::find<Gtk::Image>(*page.card(i), [](Gtk::Image& g) { return g.get_name() == "list-pin"; });
      return image != nullptr ? image->get_icon_name().raw() : std::string("(none)");
    };
    EXPECT_EQ(pin(0), ulo::iconName(ulo::UloIcon::pin)) << "pinned";
    EXPECT_EQ(pin(1), ulo::iconName(ulo::UloIcon::pinOutline)) << "not pinned";
    EXPECT_EQ(pin(2), ulo::iconName(ulo::UloIcon::pinOutline)) << "not pinned";
    EXPECT_NE(pin(0), pin(1));
    EXPECT_NE(gtk::findLabel(page, "Lists"), nullptr);
    shoot("lists-page" + suffix(dark));

    auto& members = show(dynamic_cast<ListMembersPage*>(
        build("ListMembersPage", ListPageArgs{"1600000000000000001", "GTK folks"})));
    ASSERT_TRUE(testing::runUntil([&] { return !members.list().users().empty(); }));
    EXPECT_NE(gtk::findLabel(members, "GTK folks members"), nullptr);
    shoot("lists-members" + suffix(dark));
  }
}

TEST_F(ListScreens, ACardOpensItsListOrHandsItToThePicker) {
  useTheme(false);
  ListShowPage& page = lists(UserListPageArgs{kUser.id, {}});
  gtk::pointerClick(page.card(2)->tile());
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "ListTimelinePage");
  EXPECT_EQ(arguments<ListPageArgs>().listId, "1600000000000000003");
  EXPECT_EQ(arguments<ListPageArgs>().name, "Typography");

  // The home tabs' "Add list": the lists page opens as a picker, the picked list becomes a tab.
  (void)router->pop();
  testing::runUntilIdle();
  show(build("CustomHomeTabPage", {}));
  auto* add = gtk::find<ulo::UloListTile>(window, [](ulo::UloListTile& t) { return t.get_name() == "home-add-list"; });
  ASSERT_NE(add, nullptr);
  gtk::pointerClick(*add);
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "ListShowPage");
  ListShowPage& picker = lists(router->currentPage()->arguments);
  gtk::pointerClick(picker.card(0)->tile());
  ASSERT_TRUE(testing::runUntil([&] { return screen() != "ListShowPage"; }));
  EXPECT_NE(screen(), "ListTimelinePage");
  const auto& tabs = container->read(home::homeTabConfigurationProvider).entries;
  EXPECT_TRUE(std::any_of(tabs.begin(), tabs.end(), [](const home::HomeTabEntry& e) {
    return e.id == "1600000000000000001" && e.name == "GTK folks";
  }));
}

// A click on a card's pin is the pin's and does nothing: the list neither opens nor is picked, pinned or
// not, on the lists page and on the picker.
TEST_F(ListScreens, AClickOnThePinDoesNothing) {
  int picked = 0;
  const OnListSelected picker = [&picked](const data::TwitterListData&) { ++picked; };
  struct Case {
    const char* name;
    bool picking;
    std::size_t card;
  };
  for (const Case& c : {Case{"pinned", false, 0}, Case{"not pinned", false, 2}, Case{"picker", true, 1}}) {
    SCOPED_TRACE(c.name);
    useTheme(false);
    ListShowPage& page = lists(UserListPageArgs{kUser.id, c.picking ? std::any(picker) : std::any()});
    const std::string before = screen();
    auto* pin = gtk::find<Gtk::Widget>(*page.card(c.card), [](Gtk::Widget& w) { return w.get_name() == "list-pin"; });
    ASSERT_NE(pin, nullptr);
    gtk::pointerClick(*pin);
    testing::runUntilIdle();
    EXPECT_EQ(screen(), before) << "the pin opened the list";
    EXPECT_EQ(picked, 0) << "the pin picked the list";
  }
}

TEST_F(ListScreens, TheListsPageOffersBackOnlyWhenAPageLiesBehindIt) {
  useTheme(false);
  const auto backButtons = [](Gtk::Widget& page) {
    int count = 0;
    gtk::find<ulo::BrindleSliverAppBar>(page, [&](ulo::BrindleSliverAppBar& bar) {
      count += static_cast<int>(gtk::shown<Gtk::Button>(bar).size());
      return false;
    });
    return count;
  };
  // Its own rail entry: the first page of its branch, with nothing behind it.
  router->go("/mylist");
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "ListShowPage");
  ASSERT_FALSE(router->canPop());
  EXPECT_EQ(backButtons(lists(router->currentPage()->arguments)), 0);
  // Pushed over another page (the drawer's entry, the home tabs' picker): back returns there.
  (void)router->pushNamed("list_show", {{"userId", kUser.id}});
  testing::runUntilIdle();
  ASSERT_TRUE(router->canPop());
  ListShowPage& pushed = lists(router->currentPage()->arguments);
  ASSERT_EQ(backButtons(pushed), 1);
  gtk::pointerClick(*gtk::shown<Gtk::Button>(*gtk::find<ulo::BrindleSliverAppBar>(pushed, [](auto&) { return true; }))[0]);
  testing::runUntilIdle();
  // The named route lies in the home branch: back leads to the home page below it.
  EXPECT_EQ(screen(), "HomePage");
}

TEST_F(ListScreens, AListsPageTheServiceRefusesOffersARetry) {
  useTheme(true);
  service.enqueue("GET", "/i/api/graphql/qLists/ListsManagementPageTimeline", Reply::errors(88, "Rate limit exceeded"));
  auto& page = show(dynamic_cast<ListShowPage*>(build("ListShowPage", UserListPageArgs{kUser.id, {}})));
  ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(page, "error requesting lists") != nullptr; }));
  shoot("lists-error-dark.png");
  auto* retry = gtk::findButton(page, "retry");
  ASSERT_NE(retry, nullptr);
  gtk::pointerClick(*retry);
  ASSERT_TRUE(testing::runUntil([&] { return page.shown().size() == 3; }));
}

// A failed lists page says "error requesting lists" alone, whatever the service said; the message bar
// gives the reason.
TEST_F(ListScreens, AFailedListsPageShowsItsMessageAndTheBarTheReason) {
  struct Case {
    const char* what;
    const char* userId;  // each case its own lists, as the lists state is kept per user
    Reply reply;
  };
  const std::vector<Case> cases{
      {"the service's words", "1500000000000000001", Reply::errors(88, "Rate limit exceeded")},
      {"a refused status without words", "1500000000000000002", Reply::code(503)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (auto bar = host.currentMessageBar()) bar->close();
    testing::runUntilIdle();
    service.enqueue("GET", "/i/api/graphql/qLists/ListsManagementPageTimeline", c.reply);
    auto& page = show(dynamic_cast<ListShowPage*>(build("ListShowPage", UserListPageArgs{c.userId, {}})));
    ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(page, "error requesting lists") != nullptr; }));
    testing::runUntilIdle();
    EXPECT_EQ(gtk::findLabel(page, "error requesting lists\nRate limit exceeded"), nullptr);
    EXPECT_NE(gtk::findButton(page, "retry"), nullptr);
    EXPECT_NE(host.currentMessageBar(), nullptr);
    shoot(std::string("lists-error-") + (std::string(c.what) == "a refused status without words" ? "status" : "words") + "-light.png");
  }
}

// A card as drawn: a name too long for its line fades out; the picture square to its corners; the padlock
// at the icons' size; the pins and the owner's handle in the text's own colour and strength.
TEST_F(ListScreens, ACardFadesItsNameAndKeepsItsPictureAndIconsPlain) {
  service.on("GET", "/i/api/graphql/qLists/ListsManagementPageTimeline",
             Reply::json(listsPage("GTK folks, maintainers, designers, translators and every font nerd in between")));
  useTheme(false);
  ListShowPage& page = lists(UserListPageArgs{kUser.id, {}});
  ASSERT_TRUE(waitForPictures());
  gtk::waitForPaint(window);
  const auto picture = gtk::drawToPng(window, "lists-fading-light.png");
  TwitterListCard& card = *page.card(0);
  auto* name = gtk::find<Gtk::Label>(card, [](Gtk::Label& l) { return l.get_text().rfind("GTK folks", 0) == 0; });
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(lettersAtTheEnd(*name, window, picture)) << "nothing but dots at the end";

  auto* lock = gtk::find<Gtk::Image>(*name->get_parent(), [](Gtk::Image&) { return true; });
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->get_pixel_size(), static_cast<int>(theme().iconTheme.size));

  // The picture's top-left pixel is the picture's, not the card's behind a rounded corner.
  auto* image = gtk::find<ulo::BrindleImage>(card, [](ulo::BrindleImage&) { return true; });
  ASSERT_NE(image, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(image->translate_coordinates(window, 0, 0, x, y));
  const auto at = [&](int px, int py) {
    const unsigned char* p = picture->get_data() + py * picture->get_stride() + 4 * px;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto corner = at(x, y), behind = at(x - 2, y);
  int difference = 0;
  for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(corner[c] - behind[c]));
  EXPECT_GT(difference, 30) << "the picture's corner is rounded off";

  Gtk::Label* handle = gtk::findLabel(card, "@XDevelopers");
  ASSERT_NE(handle, nullptr);
  EXPECT_DOUBLE_EQ(cssOpacity(*handle), 1.0) << "the owner's handle dimmed";
  // Both pins in the icons' colour: the same whether pinned or not, and not the primary one.
  std::vector<Gdk::RGBA> colours;
  for (std::size_t i : {0u, 1u}) {  // pinned, then not
    auto* pin = gtk::find<Gtk::Widget>(*page.card(i), [](Gtk::Widget& w) { return w.get_name() == "list-pin"; });
    ASSERT_NE(pin, nullptr);
    colours.push_back(pin->get_style_context()->get_color(pin->get_style_context()->get_state()));
    EXPECT_DOUBLE_EQ(cssOpacity(*pin), 1.0) << i;
  }
  const ulo::Color primary = theme().colorScheme.primary;
  EXPECT_EQ(colours[0].to_string(), colours[1].to_string());
  EXPECT_GT(std::abs(colours[0].get_red() * 255 - primary.red()) + std::abs(colours[0].get_green() * 255 - primary.green()) +
                std::abs(colours[0].get_blue() * 255 - primary.blue()),
            30)
      << "the pinned pin in the primary colour";
}

}  // namespace
}  // namespace murmel::list
