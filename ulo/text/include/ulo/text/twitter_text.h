#pragma once
// Every tweet text, translation and profile text: one wrapped label of plain and entity pieces (bold, in
// the theme's link colour, with the pointer cursor). A click on a hashtag, cashtag, link or mention calls
// its handler; a long press or a right click on a link calls the long-press handler (and the release that
// ends a long press is nobody's click, neither the link's nor the view's around it). With `maxLines` the text is cut with an
// ellipsis and a "show more" line follows when the text needs that many lines or more. Right-to-left
// scripts and colour emoji are laid out by Pango.

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <atkmm/object.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ulo/text/text_label.h"
#include "ulo/text/text_sizing.h"
#include "ulo/text/text_spans.h"

namespace ulo {

struct TwitterTextOptions {
  using Handler = std::function<void(const TextEntity&)>;

  std::string text;  // as the service sends it (HTML entities encoded)
  std::vector<TextEntity> entities;
  std::string urlToIgnore;
  int maxLines = 0;  // 0: no limit
  bool selectable = false;
  bool plainEntities = false;  // entities in the text's own style: neither bold nor in the link colour
  double lineHeight = 0;       // lines this many times the font's height apart; 0: the font's own
  // An absent handler leaves its spans styled and pointing but inert.
  Handler onHashtagTap;
  Handler onCashtagTap;
  Handler onUrlTap;
  Handler onUrlLongPress;
  Handler onUserMentionTap;
  std::function<void()> onShowTweet;  // "show more"
  // A selectable text's own click, when it neither selected nor hit an entity that acts: a click while
  // a selection shows drops the selection instead. Called on the turn after the click.
  std::function<void()> onTap;
};

// The paragraph of a text view. It wraps to the width it is given and asks none of its own: the
// label's own preferred width shapes the whole text twice more (unwrapped, then at its narrowest),
// which was most of the cost of a new tweet card in a scrolling list.
class ParagraphLabel : public TextLabel {
 public:
  ParagraphLabel() { leaveTextBoundToOwner(); }  // the view bounds its spans
  // A screen reader reads each link by `name` of its address (GTK gives a label's links no name).
  void nameLinks(std::function<std::string(const std::string& uri)> name);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  void applyLinkNames();
  void nameWithoutMarks();
  std::function<std::string(const std::string& uri)> linkName_;
  bool accessibleMade_ = false;  // links are named only once a reader has asked for the text
};

// Shows a wrapped label's text in at most `lines` lines at the width it is given, all paragraphs counted
// (the label's own line limit counts per paragraph, so a text of several paragraphs passed it). A longer
// text is cut where the last line ends, with an ellipsis there: the label shows `cut(bytes)`, the markup
// of the text's first `bytes` bytes followed by the ellipsis, and `markup` (all of it) otherwise.
class LineClip : public Gtk::Container {
 public:
  using Cut = std::function<std::string(std::size_t bytes)>;
  LineClip(Gtk::Label& label, int lines, std::string markup, Cut cut);
  ~LineClip() override;

  // Whether the whole text, laid out at `width`, is cut there or takes exactly the limit's lines.
  [[nodiscard]] bool fillsLimitAt(int width) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;

 private:
  // A layout of `markup` as the label would lay it out at `width`, without a line limit.
  [[nodiscard]] Glib::RefPtr<Pango::Layout> layoutOf(const std::string& markup, int width) const;
  // How the text fits at a width: the lines all of it takes and, when that is more than `lines_`, where
  // it is cut (bytes kept before the ellipsis) and the height of what is shown then.
  struct Fit {
    int width = -1;
    int lines = 0;
    std::optional<std::size_t> cut;
    int height = -1;
  };
  [[nodiscard]] const Fit& fitFor(int width) const;
  [[nodiscard]] std::optional<std::size_t> cutFor(const Glib::RefPtr<Pango::Layout>& full, int width) const;

  Gtk::Label* label_;
  int lines_;
  std::string markup_;
  Cut cut_;
  mutable Fit fit_;  // of the width measured last (a list measures a row at one width again and again)
  mutable TextSizing sizing_;  // of the whole text when fit_ was found
  int cutWidth_ = -1;  // the width the label's text was chosen for
  std::optional<std::size_t> cutAt_;
  sigc::connection styleUpdated_;
};

class TwitterText : public Gtk::Box {
 public:
  // The spans are computed once, here; the view shows the same text for its whole life, as far as a
  // view shows a text (shown_text.h).
  explicit TwitterText(TwitterTextOptions options);
  ~TwitterText() override;

  [[nodiscard]] const std::vector<TextSpan>& spans() const { return spans_; }
  [[nodiscard]] Gtk::Label& label() { return label_; }
  [[nodiscard]] bool showsMore() const { return clip_ && moreBox_.get_child_visible(); }
  // Pango markup of the spans (entity spans as links named by their span index).
  [[nodiscard]] static std::string markup(const std::vector<TextSpan>& spans, bool plainEntities = false);
  // Where span `span`'s own text starts in the label's text, in bytes (entities stand between isolation
  // marks of kIsolateBytes each).
  static constexpr std::size_t kIsolateBytes = 3;
  [[nodiscard]] std::size_t textOffsetOf(std::size_t span) const;
  // The index of the span drawn at (x, y) of the label's allocation; none off the text.
  [[nodiscard]] std::optional<std::size_t> spanAt(double x, double y);

 protected:
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  bool onLink(const Glib::ustring& uri);
  // A selectable text: no select-all when the keyboard focuses it, no selection left once the focus went.
  void keepSelectionToThePointer();
  // Gives the links the colour the sheets give them now, where GTK kept another.
  void recolourLinks();
  // Whether a click on a span of `kind` has a handler.
  [[nodiscard]] bool handles(std::optional<TextEntityKind> kind) const;
  // The long-press handler for the link at (x, y); false when no link is there.
  bool pressLink(double x, double y);
  // Whether "show more" follows the text at `width`.
  [[nodiscard]] bool moreAt(int width) const;
  // Puts the text (and "show more" under it) at its first paragraph's edge, in the label's own direction.
  void alignToParagraph();
  // The markup of the label text's first `bytes` bytes, then an ellipsis (entities cut keep their link).
  [[nodiscard]] std::string cutMarkup(std::size_t bytes) const;
  // The label's markup of `spans` (then `after`) in the options' entity style and line height.
  [[nodiscard]] std::string shownMarkup(const std::vector<TextSpan>& spans, const std::string& after = "") const;

  TwitterTextOptions options_;
  std::vector<TextEntity> entityOf_;  // per span index: the entity it shows
  std::vector<TextSpan> spans_;
  std::string markup_;
  ParagraphLabel label_;
  std::unique_ptr<LineClip> clip_;  // around the label when there is a line limit
  TextLabel more_;
  Gtk::EventBox moreBox_;
  bool longPressed_ = false;  // the release that ends a long press is no click
  bool linkHeld_ = false;      // nor is it the view's around: the press under way opened a link's sheet
  // A press on a selectable text with onTap: where it was, and whether a selection showed then.
  struct Press {
    double x = 0, y = 0;
    bool hadSelection = false;
  };
  std::optional<Press> press_;
  sigc::connection tap_;
  sigc::connection focusOut_;
  unsigned sheet_ = 0;  // the sheets' generation the links' colours were taken in
};

// The separator line above a translation: dashes of `dash` pixels with `gap` between them.
class DottedLine : public Gtk::DrawingArea {
 public:
  explicit DottedLine(double height = 1, double dash = 5, double gap = 6);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double height_, dash_, gap_;
};

// A translation under a dotted line; right to left for the languages written so.
class TranslatedText : public Gtk::Box {
 public:
  TranslatedText(TwitterTextOptions options, const std::string& language, int spacing);
  [[nodiscard]] TwitterText& text() { return text_; }

  [[nodiscard]] static bool isRightToLeft(const std::string& language);

 private:
  DottedLine line_;
  TwitterText text_;
};

}  // namespace ulo
