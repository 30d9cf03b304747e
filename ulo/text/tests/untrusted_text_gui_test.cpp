// A text from outside costs a bounded layout and stays in its own box: a label or a tweet text of a
// megabyte, or a word of 25,000 letters, hands Pango no more than a view shows (cut where no post
// reaches, never inside a character, an entity or an encoded character, with places to break in runs
// that have none), and a letter under hundreds of marks draws nothing over the views above and below.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "styled_window.h"
#include "ulo/text/shown_text.h"
#include "ulo/text/text_label.h"
#include "ulo/text/twitter_text.h"

namespace ulo {
namespace {

namespace gtk = murmel::testing::gtk;

// What a view may hand Pango of a text cut: the characters shown, the places to break put in, an ellipsis.
constexpr std::size_t kMostCharacters = kShownGraphemes + kShownGraphemes / kUnbrokenRun + 1;
constexpr std::size_t kMostInALabel = kLabelGraphemes + kLabelGraphemes / kUnbrokenRun + 1;

std::string withoutBreaksAdded(std::string text) {
  for (std::size_t at; (at = text.find("\u200B")) != std::string::npos;) text.erase(at, 3);
  return text;
}

int charactersLaidOut(Gtk::Label& label) { return pango_layout_get_character_count(label.get_layout()->gobj()); }

// The longest stretch of the label's text with no place to break a line.
int longestRun(Gtk::Label& label) {
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(label.get_layout()->gobj(), &count);
  int run = 0, longest = 0;
  for (int i = 0; i + 1 < count; ++i) {
    run = i > 0 && attrs[i].is_line_break ? 1 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

class UntrustedTextTest : public ::testing::Test, protected testing::StyledWindow {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  void show(Gtk::Widget& w) {
    box_.pack_start(w, Gtk::PACK_SHRINK);
    window_.show_all();
    settle();
  }
};

TEST_F(UntrustedTextTest, ALabelLaysOutNoMoreThanIsShown) {
  const std::string megabyte(1 << 20, 'a');
  const std::string words = [] {
    std::string s;
    while (s.size() < (1 << 20)) s += "a word ";
    return s;
  }();
  struct Case {
    const char* name;
    std::function<void(TextLabel&)> set;
    bool wrap;
  };
  const std::vector<Case> cases = {
      {"a word of a megabyte, set", [&](TextLabel& l) { l.set_text(megabyte); }, false},
      {"words of a megabyte, wrapped", [&](TextLabel& l) { l.set_text(words); }, true},
      {"a word of a megabyte, wrapped", [&](TextLabel& l) { l.set_text(megabyte); }, true},
      {"marked up", [&](TextLabel& l) { l.set_markup("<b>" + megabyte + "</b>"); }, true},
      {"given as the label", [&](TextLabel& l) { l.set_label(words); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLabel label;
    label.set_line_wrap(c.wrap);
    label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    if (!c.wrap) label.set_ellipsize(Pango::ELLIPSIZE_END);
    c.set(label);
    show(label);
    EXPECT_LE(charactersLaidOut(label), static_cast<int>(kMostInALabel));
    EXPECT_GT(charactersLaidOut(label), static_cast<int>(kLabelGraphemes));
    EXPECT_TRUE(label.get_text().raw().ends_with("\u2026"));
    if (c.wrap) {
      EXPECT_LE(longestRun(label), static_cast<int>(kUnbrokenRun) + 1);
    }
    box_.remove(label);
  }
  TextLabel made(megabyte);
  show(made);
  EXPECT_LE(charactersLaidOut(made), static_cast<int>(kMostInALabel));
  box_.remove(made);

  // A name or a profile text as people write them is shown as it stands.
  const std::string profile = "Writes about type, \u0436\u0438\u0437\u043D\u044C and \U0001F468\u200D\U0001F469 "
                              "families; a long address: example.org/a/path/that/goes/on/for/quite/a/while";
  TextLabel real(profile);
  show(real);
  EXPECT_EQ(real.get_text().raw(), profile);
}

TwitterTextOptions tweet(std::string text, std::vector<TextEntity> entities = {}) {
  TwitterTextOptions o;
  o.text = std::move(text);
  o.entities = std::move(entities);
  return o;
}

TEST_F(UntrustedTextTest, ATweetTextLaysOutNoMoreThanIsShown) {
  const std::size_t cap = kShownGraphemes;
  const std::string before(cap - 3, 'a');
  TextEntity hashtag{TextEntityKind::hashtag, "hashtag", "", std::pair<std::size_t, std::size_t>{cap - 2, cap + 6}};
  TextEntity longLink{TextEntityKind::url, "https://t.co/x", std::string(1 << 20, 'u'),
                      std::pair<std::size_t, std::size_t>{10, 24}};
  struct Case {
    const char* name;
    TwitterTextOptions options;
    std::string shownEnd;  // how the text shown ends (without the places to break put in)
  };
  const std::vector<Case> cases = {
      {"a word of a megabyte", tweet(std::string(1 << 20, 'a')), "aaa\u2026"},
      {"a cut inside a hashtag", tweet(before + " #hashtag and more", {hashtag}), "aaa\u2026"},
      {"a cut inside an encoded character", tweet(std::string(cap - 2, 'a') + "&amp; more"), "aaa\u2026"},
      {"a link shown as a megabyte", tweet("some text https://t.co/x and more", {longLink}), "some text \u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwitterText text(c.options);
    show(text);
    EXPECT_LE(charactersLaidOut(text.label()), static_cast<int>(kMostCharacters));
    EXPECT_LE(longestRun(text.label()), static_cast<int>(kUnbrokenRun) + 1);
    EXPECT_TRUE(withoutBreaksAdded(text.label().get_text()).ends_with(c.shownEnd));
    for (const TextSpan& span : text.spans()) EXPECT_FALSE(span.kind.has_value());
    box_.remove(text);
  }
}

// The longest post the service takes is shown whole: a word of that length with places to break, a
// post of words, a hashtag and a link at its end as it stands.
TEST_F(UntrustedTextTest, ThePostsOfTheLongestKindAreShownWhole) {
  TwitterText word(tweet(std::string(25'000, 'x')));
  show(word);
  EXPECT_EQ(withoutBreaksAdded(word.label().get_text()), std::string(25'000, 'x'));
  EXPECT_LE(longestRun(word.label()), static_cast<int>(kUnbrokenRun) + 1);

  std::string text;
  while (text.size() < 25'000 - 40) text += "words ";
  const std::size_t at = text.size();
  text += "#tag https://t.co/abc";
  const std::vector<TextEntity> entities = {
      {TextEntityKind::hashtag, "tag", "", std::pair<std::size_t, std::size_t>{at, at + 4}},
      {TextEntityKind::url, "https://t.co/abc", "example.org/abc", std::pair<std::size_t, std::size_t>{at + 5, at + 21}},
  };
  TwitterText post(tweet(text, entities));
  EXPECT_EQ(post.spans(), buildTextSpans(text, entities));
}

// A letter under hundreds of marks draws them far above and below its line.
TEST_F(UntrustedTextTest, MarksAreDrawnInsideTheLabel) {
  // Views drawn in the window the label draws in, as the cards of a list are.
  Gtk::Box above, below;
  for (Gtk::Box* area : {&above, &below}) area->get_style_context()->add_class("area");
  css_->load_from_data(
      ".area { background-color: #ffffff; min-height: 300px; }"
      "label { font-family: \"Noto Sans\"; font-size: 14px; }");  // whose marks stack
  TextLabel label("a");
  box_.pack_start(above, Gtk::PACK_SHRINK);
  box_.pack_start(label, Gtk::PACK_SHRINK);
  box_.pack_start(below, Gtk::PACK_SHRINK);
  window_.show_all();
  settle();
  const auto pixels = [&] {
    const Glib::RefPtr<Gdk::Pixbuf> shot = window_.get_pixbuf();
    const Gtk::Allocation a = label.get_allocation();
    // The rows above the label and below it.
    std::string rows(reinterpret_cast<const char*>(shot->get_pixels()),
                     static_cast<std::size_t>(a.get_y() * shot->get_rowstride()));
    const int from = a.get_y() + a.get_height();
    rows.append(reinterpret_cast<const char*>(shot->get_pixels()) + static_cast<std::size_t>(from * shot->get_rowstride()),
                static_cast<std::size_t>((shot->get_height() - from - 1) * shot->get_rowstride()));
    return rows;
  };
  const std::string plain = pixels();
  std::string zalgo = "a";
  for (int i = 0; i < 300; ++i) zalgo += i % 2 ? "\u0317" : "\u0301";
  label.set_text(zalgo);
  window_.queue_draw();  // all of it, as a scroll or a hover above draws it again
  settle();
  EXPECT_EQ(label.get_text().raw(), zalgo);
  EXPECT_TRUE(pixels() == plain) << "marks drawn outside the label's box";
}

}  // namespace
}  // namespace ulo
