// What the user sees of notices: one at a time, never over the page's controls, and gone with the page
// they belong to.

#include "gui_support.h"
#include "murmel/services/message_service.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using testgui::findLabel;

class NoticesTest : public testgui::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // The page's last control sits at its very bottom, where a notice appears.
    post.set_label("Post");
    page.pack_end(post, Gtk::PACK_SHRINK);
    post.show();
    testing::runUntilIdle();
  }

  // The notice texts on screen (bars and toast).
  std::vector<std::string> shown() {
    testing::runUntilIdle();
    std::vector<std::string> out;
    if (auto bar = host->currentMessageBar()) out.push_back(bar->bar().text);
    if (auto toast = host->toastText()) out.push_back(*toast);
    return out;
  }

  // The notice's widget on screen and the page's last control do not overlap.
  void expectPageClear(const std::string& notice) {
    testing::runUntilIdle();
    testing::gtk::waitForPaint(window);
    Gtk::Label* label = findLabel(*host, notice);
    ASSERT_NE(label, nullptr) << notice;
    int x = 0;
    int noticeTop = 0;
    ASSERT_TRUE(label->translate_coordinates(*host, 0, 0, x, noticeTop));
    int postBottom = 0;
    ASSERT_TRUE(post.translate_coordinates(*host, 0, post.get_allocated_height(), x, postBottom));
    EXPECT_LE(postBottom, noticeTop) << "\"" << notice << "\" covers the page's last control";
  }

  Gtk::Button post;
};

// Each case raises notices as the program does and names what is on screen after it.
TEST_F(NoticesTest, OneNoticeAtATimeClearOfThePageAndGoneWithItsPage) {
  struct Case {
    const char* name;
    std::function<void()> steps;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"a bar shows above nothing of the page",
       [this] {
         (void)MessageService().showText("authentication failed, please try again");
         expectPageClear("authentication failed, please try again");
       },
       {"authentication failed, please try again"}},
      {"a toast takes the bar's place; the bar comes back after it",
       [this] {
         (void)MessageService().showText("authentication failed, please try again");
         host->showToast("Login error, Please try again ");
         EXPECT_EQ(shown(), std::vector<std::string>{"Login error, Please try again "});
         expectPageClear("Login error, Please try again ");
         clock.advance(OverlayHost::kToastDuration);
       },
       {"authentication failed, please try again"}},
      {"leaving the page takes its bar, the one waiting and its toast",
       [this] {
         (void)MessageService().showText("invalid Value");
         (void)MessageService().showText("copied link");
         host->showToast("Login error, Please try again ");
         testing::runUntilIdle();
         host->pageChanged();
       },
       {}},
      {"a notice about the whole program stays",
       [this] {
         MessageBar bar("No keyring answered: the session is kept in a file", std::nullopt, 10s);
         bar.belongsToPage = false;
         (void)MessageService().showSnackbar(std::move(bar));
         testing::runUntilIdle();
         host->pageChanged();
       },
       {"No keyring answered: the session is kept in a file"}},
      {"a confirmation raised as its page closes belongs to the next page",
       [this] {
         (void)MessageService().showText("tweet deleted");
         host->pageChanged();
       },
       {"tweet deleted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.steps();
    EXPECT_EQ(shown(), c.expected);
    // Nothing left for the next case; the page gets its full height back.
    for (auto bar = host->currentMessageBar(); bar; bar = host->currentMessageBar()) bar->close();
    clock.advance(OverlayHost::kToastDuration);
    for (auto bar = host->currentMessageBar(); bar; bar = host->currentMessageBar()) bar->close();
    testing::runUntilIdle();
    EXPECT_EQ(host->noticeRoom(), 0);
  }
}

}  // namespace
}  // namespace murmel
