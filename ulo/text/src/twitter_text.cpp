#include "ulo/text/twitter_text.h"

#include <glibmm/regex.h>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <glibmm/stringutils.h>
#include <gtkmm/window.h>
#include <pangomm/layout.h>

#include "murmel/log/debug_print.h"
#include "ulo/text/shown_text.h"
#include "ulo/theme/theme_css.h"
#include "ulo/widgets/long_press.h"

#include <atk/atk.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace ulo {

std::string TwitterText::markup(const std::vector<TextSpan>& spans, bool plainEntities) {
  std::string out;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::string text = Glib::Markup::escape_text(spans[i].text);
    if (spans[i].kind) {
      // Isolated from the text around it (U+2068 … U+2069): a hashtag in Hebrew text reads "#gtk", not
      // "gtk#", and a mention or link keeps its own order of characters. GTK underlines a label's links
      // whatever the sheets say; the span's own attribute comes after GTK's and wins.
      const std::string shown = plainEntities ? text : "<b>" + text + "</b>";
      out += "\u2068<a href=\"span:" + std::to_string(i) + "\"><span underline=\"none\">" + shown +
             "</span></a>\u2069";
    } else {
      out += text;
    }
  }
  return out;
}

// GTK selects a selectable text whole when the keyboard focuses it, and then lets Tab pass its links by;
// the text a person selected stays highlighted after the focus has gone elsewhere in the window.
void TwitterText::keepSelectionToThePointer() {
  label_.signal_grab_focus().connect(
      [this] {
        int start = 0, end = 0;
        const int length = static_cast<int>(label_.get_text().length());
        if (label_.get_selection_bounds(start, end) && start == 0 && end >= length && length > 0) {
          label_.select_region(0, 0);
        }
      },
      true);
  label_.signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        // Later, once the focus has landed: a window that merely lost the desktop's focus keeps it (a
        // middle click elsewhere pastes the selection).
        focusOut_.disconnect();
        focusOut_ = Glib::signal_idle().connect([this] {
          auto* window = dynamic_cast<Gtk::Window*>(label_.get_toplevel());
          if (!label_.has_focus() && window != nullptr && window->is_active()) label_.select_region(0, 0);
          return false;
        });
        return false;
      },
      false);
}

namespace {

// The spans of a text as far as a view shows it (shown_text.h). The text is read no further than could
// be shown, and never cut inside an entity or an encoded character ("&amp;"); a span that passes the
// bound is cut where a character ends, an entity's span (its shown form comes from outside too) left out
// whole; an ellipsis ends a text cut; a long run gets places to break.
std::vector<TextSpan> shownSpans(const TwitterTextOptions& options) {
  std::string_view text = options.text;
  const std::vector<TextEntity>* entities = &options.entities;
  std::vector<TextEntity> kept;
  const ShownPart read = shownPart(text);
  bool cut = read.bytes < text.size();
  if (cut) {
    // Entity indices count code points, a broken byte as one, as the part read does.
    std::size_t chars = read.codePoints;
    for (bool moved = true; moved;) {
      moved = false;
      for (const TextEntity& e : options.entities) {
        if (e.indices && e.indices->first < chars && chars < e.indices->second) {
          chars = e.indices->first;
          moved = true;
        }
      }
    }
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < chars && bytes < text.size(); ++i) {
      const char* p = text.data() + bytes;
      const gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(text.size() - bytes));
      bytes += c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)
                   ? 1
                   : static_cast<std::size_t>(g_utf8_next_char(p) - p);
    }
    const std::size_t amp = bytes > 0 ? text.rfind('&', bytes - 1) : std::string_view::npos;
    if (amp != std::string_view::npos && bytes - amp < std::string_view("&amp;").size()) bytes = amp;
    text = text.substr(0, bytes);
    for (const TextEntity& e : options.entities) {
      if (!e.indices || e.indices->second <= chars) kept.push_back(e);
    }
    entities = &kept;
  }
  std::vector<TextSpan> spans = buildTextSpans(text, *entities, options.urlToIgnore);
  std::size_t graphemes = kShownGraphemes, codePoints = kShownCodePoints;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const ShownPart part = shownPart(spans[i].text, graphemes, codePoints);
    if (part.bytes < spans[i].text.size()) {
      if (spans[i].kind) {
        spans.resize(i);
      } else {
        spans[i].text.resize(part.bytes);
        spans.resize(i + 1);
      }
      cut = true;
      break;
    }
    graphemes -= part.graphemes;
    codePoints -= part.codePoints;
  }
  if (cut) {
    if (!spans.empty() && !spans.back().kind) {
      spans.back().text += "\u2026";
    } else {
      spans.push_back({"\u2026", std::nullopt, 0});
    }
  }
  std::size_t run = 0;
  for (TextSpan& span : spans) span.text = withLineBreaks(span.text, run);
  return spans;
}

}  // namespace

TwitterText::TwitterText(TwitterTextOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  get_style_context()->add_class("twitter-text");
  spans_ = shownSpans(options_);
  if (options_.plainEntities) get_style_context()->add_class("plain-entities");
  markup_ = shownMarkup(spans_);
  // Spans keep the entity's source; map each span back to its entity for the handlers.
  for (const TextSpan& span : spans_) {
    TextEntity entity;
    if (span.kind) {
      for (const TextEntity& e : options_.entities) {
        if (e.kind == *span.kind && e.source == span.source) {
          entity = e;
          break;
        }
      }
    }
    entityOf_.push_back(std::move(entity));
  }

  label_.set_markup(markup_);
  label_.set_line_wrap(true);
  label_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label_.set_selectable(options_.selectable);
  label_.set_track_visited_links(false);
  if (options_.maxLines > 0) {
    label_.set_lines(options_.maxLines);
    label_.set_ellipsize(Pango::ELLIPSIZE_END);
  }
  label_.signal_activate_link().connect(sigc::mem_fun(*this, &TwitterText::onLink), false);
  label_.nameLinks([this](const std::string& uri) {
    const std::size_t index =
        uri.starts_with("span:") ? std::strtoul(uri.c_str() + 5, nullptr, 10) : spans_.size();
    return index < spans_.size() ? spans_[index].text : uri;
  });
  if (options_.selectable) keepSelectionToThePointer();
  // GTK colours a label's links when it lays the text out, and again only when the label's own style
  // changes: a new sheet that changes the links' colour and not the text's left them in the old one. The
  // first drawing after a sheet changed (the new styles are worked out by then) colours them anew.
  sheet_ = sheetGeneration();
  if (std::any_of(spans_.begin(), spans_.end(), [](const TextSpan& s) { return s.kind.has_value(); })) {
    label_.signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          if (sheet_ != sheetGeneration()) {
            sheet_ = sheetGeneration();
            recolourLinks();
          }
          return false;
        },
        false);
  }
  // GTK's own menu of a link would open or copy the span's inner name: a right click on a link opens the
  // link's sheet instead; elsewhere (selectable text) GTK's copy menu stays.
  label_.signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        if (event->type != GDK_BUTTON_PRESS) return false;
        longPressed_ = linkHeld_ = false;
        if (!gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event))) return false;
        return pressLink(event->x, event->y);
      },
      false);
  // A click on an entity that does something is that entity's alone: the view around (a card that opens
  // its tweet) does not get it as well; nor the release of a held press that opened a link's sheet.
  label_.signal_button_release_event().connect(
      [this](GdkEventButton* event) {
        if (event->button == 1 && linkHeld_) return true;
        const auto index = event->button == 1 ? spanAt(event->x, event->y) : std::nullopt;
        return index && handles(spans_[*index].kind);
      },
      true);
  // So is its press: a press on a link released on the plain text is no click on the view around.
  label_.signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        const auto index = event->button == 1 ? spanAt(event->x, event->y) : std::nullopt;
        return index && handles(spans_[*index].kind);
      },
      true);
  if (options_.selectable && options_.onTap) {
    // The label takes a selectable text's presses for its selection: a click that selects nothing is
    // told apart here, before the label's own handlers see it.
    label_.signal_button_press_event().connect(
        [this](GdkEventButton* event) {
          press_.reset();
          if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
          int start = 0, end = 0;
          press_ = Press{event->x_root, event->y_root, label_.get_selection_bounds(start, end) && start != end};
          return false;
        },
        false);
    label_.signal_button_release_event().connect(
        [this](GdkEventButton* event) {
          if (event->button != 1 || !press_) return false;
          const Press press = *press_;
          press_.reset();
          const auto index = spanAt(event->x, event->y);
          // Nor is the release of a held press that opened a link's sheet a tap.
          if (linkHeld_ || (index && handles(spans_[*index].kind)) || press.hadSelection ||
              gtk_drag_check_threshold(GTK_WIDGET(label_.gobj()), static_cast<int>(press.x), static_cast<int>(press.y),
                                       static_cast<int>(event->x_root), static_cast<int>(event->y_root))) {
            return false;
          }
          // After the label has ended its press: the tap may take this view away.
          tap_.disconnect();
          tap_ = Glib::signal_idle().connect([this] {
            int start = 0, end = 0;
            if (!(label_.get_selection_bounds(start, end) && start != end)) options_.onTap();
            return false;
          });
          return false;
        },
        false);
  }
  ulo::LongPress::attach(label_, [this](double x, double y) {
    if (pressLink(x, y)) longPressed_ = linkHeld_ = true;
  });
  if (options_.maxLines > 0) {
    clip_ = std::make_unique<LineClip>(label_, options_.maxLines, markup_,
                                       [this](std::size_t bytes) { return cutMarkup(bytes); });
    pack_start(*clip_, Gtk::PACK_SHRINK);
    clip_->show();
  } else {
    pack_start(label_, Gtk::PACK_SHRINK);
  }
  label_.show();

  more_.set_text("show more");
  alignToParagraph();
  // A translation set right to left, or the whole window turned for Arabic, mirrors the label's alignment.
  label_.signal_direction_changed().connect([this](Gtk::TextDirection) { alignToParagraph(); });
  more_.get_style_context()->add_class("show-more");
  moreBox_.add(more_);
  moreBox_.set_no_show_all(true);
  more_.show();
  if (options_.maxLines > 0) {
    // Visible to the box at all times, shown or hidden by each allocation as its width decides: the
    // text's first measure already counts it, and a change of the offer lays nothing out again.
    moreBox_.set_child_visible(false);
    moreBox_.show();
  }
  // Its press too: the view around never takes a click that began here.
  moreBox_.signal_button_press_event().connect([](GdkEventButton* event) { return event->button == 1; });
  moreBox_.signal_button_release_event().connect([this](GdkEventButton* event) {
    if (event->button == 1 && options_.onShowTweet) options_.onShowTweet();
    return true;
  });
  moreBox_.signal_realize().connect([this] {
    moreBox_.get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  });
  pack_start(moreBox_, Gtk::PACK_SHRINK);
}

TwitterText::~TwitterText() {
  tap_.disconnect();
  focusOut_.disconnect();
}

namespace {

PangoColor pangoColour(const GdkRGBA& colour) {
  const auto channel = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); };
  return PangoColor{channel(colour.red), channel(colour.green), channel(colour.blue)};
}

// The links' colour as the sheets give it now: a style of a "link" node under the label, as GTK's own.
PangoColor probedLinkColour(GtkStyleContext* label) {
  GtkWidgetPath* path = gtk_widget_path_copy(gtk_style_context_get_path(label));
  gtk_widget_path_append_type(path, G_TYPE_NONE);
  gtk_widget_path_iter_set_object_name(path, -1, "link");
  GtkStyleContext* probe = gtk_style_context_new();
  gtk_style_context_set_path(probe, path);
  gtk_style_context_set_parent(probe, label);
  gtk_style_context_set_state(probe, GTK_STATE_FLAG_LINK);
  GdkRGBA colour;
  gtk_style_context_get_color(probe, GTK_STATE_FLAG_LINK, &colour);
  g_object_unref(probe);
  gtk_widget_path_unref(path);
  return pangoColour(colour);
}

// Working a style out from a path matches it against every rule of the sheets: after a change of sheet
// it is done once for each place texts stand in (the label's path, and its colour, which a link
// without a colour of its own inherits), not once for each text.
PangoColor linkColour(GtkStyleContext* label) {
  static unsigned generation = 0;
  static std::unordered_map<std::string, PangoColor> known;
  if (generation != sheetGeneration()) {
    generation = sheetGeneration();
    known.clear();
  }
  GdkRGBA text;
  gtk_style_context_get_color(label, gtk_style_context_get_state(label), &text);
  char* place = gtk_widget_path_to_string(gtk_style_context_get_path(label));
  char* colour = gdk_rgba_to_string(&text);
  std::string key = std::string(place) + '|' + colour;
  g_free(place);
  g_free(colour);
  auto found = known.find(key);
  if (found == known.end()) found = known.emplace(std::move(key), probedLinkColour(label)).first;
  return found->second;
}

// Gives a coloured run (the links are the only ones: the rest takes the label's colour when drawn) the
// colour wanted; true when it had another.
bool recolour(PangoAttribute* attribute, const PangoColor& wanted) {
  if (attribute->klass->type != PANGO_ATTR_FOREGROUND) return false;
  PangoColor& colour = reinterpret_cast<PangoAttrColor*>(attribute)->color;
  if (colour.red == wanted.red && colour.green == wanted.green && colour.blue == wanted.blue) return false;
  colour = wanted;
  return true;
}

}  // namespace

void TwitterText::recolourLinks() {
  PangoLayout* layout = gtk_label_get_layout(label_.gobj());
  PangoAttrList* attributes = pango_layout_get_attributes(layout);
  if (attributes == nullptr) return;
  const PangoColor wanted = linkColour(label_.get_style_context()->gobj());
  // Only the colour changes, in place: in the layout's list, for when the text is laid out again, and in
  // the text as laid out (each run keeps its own copy of its attributes). Giving the layout a new list
  // laid the whole text out and shaped it anew on the next drawing.
  struct Change {
    PangoColor wanted;
    bool changed = false;
  } change{wanted};
  pango_attr_list_filter(
      attributes,
      [](PangoAttribute* attribute, gpointer data) {
        auto* c = static_cast<Change*>(data);
        c->changed = recolour(attribute, c->wanted) || c->changed;
        return FALSE;  // kept
      },
      &change);
  if (!change.changed) return;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line != nullptr; line = line->next) {
    for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run != nullptr; run = run->next) {
      for (GSList* a = static_cast<PangoGlyphItem*>(run->data)->item->analysis.extra_attrs; a != nullptr; a = a->next)
        recolour(static_cast<PangoAttribute*>(a->data), wanted);
    }
  }
}

std::optional<std::size_t> TwitterText::spanAt(double x, double y) {
  int layoutX = 0, layoutY = 0;
  label_.get_layout_offsets(layoutX, layoutY);
  // The offsets count from the window the label draws in; the point counts from the label's allocation.
  if (!label_.get_has_window()) {
    const Gtk::Allocation a = label_.get_allocation();
    layoutX -= a.get_x();
    layoutY -= a.get_y();
  }
  int index = 0, trailing = 0;
  const int px = static_cast<int>((x - layoutX) * PANGO_SCALE), py = static_cast<int>((y - layoutY) * PANGO_SCALE);
  if (!label_.get_layout()->xy_to_index(px, py, index, trailing)) return std::nullopt;
  // The label's text is the spans' texts one after the other, entities between their isolation marks.
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    const std::size_t end = textOffsetOf(i) + spans_[i].text.size() + (spans_[i].kind ? kIsolateBytes : 0);
    if (static_cast<std::size_t>(index) < end) return i;
  }
  return std::nullopt;
}

std::size_t TwitterText::textOffsetOf(std::size_t span) const {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < span && i < spans_.size(); ++i) {
    offset += spans_[i].text.size() + (spans_[i].kind ? 2 * kIsolateBytes : 0);
  }
  return offset + (span < spans_.size() && spans_[span].kind ? kIsolateBytes : 0);
}

bool TwitterText::handles(std::optional<TextEntityKind> kind) const {
  if (!kind) return false;
  switch (*kind) {
    case TextEntityKind::hashtag: return static_cast<bool>(options_.onHashtagTap);
    case TextEntityKind::cashtag: return static_cast<bool>(options_.onCashtagTap);
    case TextEntityKind::url: return static_cast<bool>(options_.onUrlTap);
    case TextEntityKind::mention: return static_cast<bool>(options_.onUserMentionTap);
    case TextEntityKind::media: return false;
  }
  return false;
}

bool TwitterText::pressLink(double x, double y) {
  const auto index = spanAt(x, y);
  if (!index || spans_[*index].kind != TextEntityKind::url) return false;
  if (options_.onUrlLongPress) options_.onUrlLongPress(entityOf_[*index]);
  return true;
}

void TwitterText::alignToParagraph() {
  // Each paragraph is laid out and aligned by its own direction; a label places its lines by the first
  // paragraph's side, and mirrors the alignment it is given when the label itself is right to left.
  // Found from the text, not the label's layout: a layout made now, before the label is in the window,
  // keeps the default font until its style is next updated, and the card is measured with it meanwhile.
  const std::string text = label_.get_text();
  const std::size_t end = text.find_first_of("\r\n");
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // no replacement: the first strong character's side, as Pango finds it
  const PangoDirection first = pango_find_base_dir(text.c_str(), static_cast<int>(end == std::string::npos ? text.size() : end));
  G_GNUC_END_IGNORE_DEPRECATIONS
  const bool rightToLeftLabel = label_.get_direction() == Gtk::TEXT_DIR_RTL;
  const bool rightToLeftText = first == PANGO_DIRECTION_RTL || (first == PANGO_DIRECTION_NEUTRAL && rightToLeftLabel);
  const float x = rightToLeftText != rightToLeftLabel ? 1 : 0;
  label_.set_xalign(x);
  more_.set_xalign(x);  // under the text's own edge
}

bool TwitterText::onLink(const Glib::ustring& uri) {
  if (longPressed_) {
    longPressed_ = false;
    return true;
  }
  if (uri.raw().rfind("span:", 0) != 0) return true;
  const std::size_t index = std::stoul(uri.raw().substr(5));
  if (index >= spans_.size() || !spans_[index].kind) return true;
  const TextEntity& entity = entityOf_[index];
  const auto call = [&entity](const TwitterTextOptions::Handler& handler) {
    if (handler) handler(entity);
  };
  switch (*spans_[index].kind) {
    case TextEntityKind::hashtag: call(options_.onHashtagTap); break;
    case TextEntityKind::cashtag: call(options_.onCashtagTap); break;
    case TextEntityKind::url: call(options_.onUrlTap); break;
    case TextEntityKind::mention: call(options_.onUserMentionTap); break;
    case TextEntityKind::media: break;
  }
  return true;  // never the default URI handler: the spans are not URIs
}

std::string TwitterText::shownMarkup(const std::vector<TextSpan>& spans, const std::string& after) const {
  const std::string body = markup(spans, options_.plainEntities) + after;
  if (options_.lineHeight <= 0) return body;
  // Written the same in every locale.
  return "<span line_height=\"" + Glib::Ascii::dtostr(options_.lineHeight) + "\">" + body + "</span>";
}

std::string TwitterText::cutMarkup(std::size_t bytes) const {
  std::vector<TextSpan> kept;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    const std::size_t start = textOffsetOf(i);  // the span's own text, after its opening mark
    if (bytes <= start) break;
    TextSpan span = spans_[i];
    if (bytes < start + span.text.size()) span.text.resize(bytes - start);  // the cut falls inside it
    kept.push_back(std::move(span));
  }
  // Whatever space or line break stood before the cut would push the ellipsis away from the words.
  while (!kept.empty()) {
    std::string& text = kept.back().text;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) text.pop_back();
    if (!text.empty()) break;
    kept.pop_back();
  }
  return shownMarkup(kept, "\u2026");
}

bool TwitterText::moreAt(int width) const {
  // Decided from the text laid out at the width itself, in its font now: the measure that comes before
  // any allocation already counts the row (a list sizes its row once), and another font or width
  // decides again.
  return clip_ && width > 1 && clip_->fillsLimitAt(width);
}

void TwitterText::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
  if (!clip_ || moreAt(width)) return;
  int moreMinimum = 0, moreNatural = 0;
  moreBox_.get_preferred_height_for_width(width, moreMinimum, moreNatural);
  minimum = std::max(0, minimum - moreMinimum - get_spacing());
  natural = std::max(0, natural - moreNatural - get_spacing());
}

void TwitterText::on_size_allocate(Gtk::Allocation& allocation) {
  // Without the offer the row is placed under the text, outside the allocation, and neither drawn nor
  // reached by the pointer.
  if (clip_) moreBox_.set_child_visible(moreAt(allocation.get_width()));
  Gtk::Box::on_size_allocate(allocation);
}

void ParagraphLabel::nameLinks(std::function<std::string(const std::string& uri)> name) {
  linkName_ = std::move(name);
  // A text cut anew gets new links.
  property_label().signal_changed().connect([this] {
    if (accessibleMade_) applyLinkNames();
  });
}

Glib::RefPtr<Atk::Object> ParagraphLabel::get_accessible_vfunc() {
  auto accessible = TextLabel::get_accessible_vfunc();
  if (!accessibleMade_ && accessible) {
    accessibleMade_ = true;
    applyLinkNames();
    nameWithoutMarks();
    property_label().signal_changed().connect(sigc::mem_fun(*this, &ParagraphLabel::nameWithoutMarks));
  }
  return accessible;
}

// The isolates around the entities keep them in their place among right-to-left words where the text is
// drawn; a screen reader reads the name without them.
void ParagraphLabel::nameWithoutMarks() {
  static const auto marks = Glib::Regex::create("[\\x{200E}\\x{200F}\\x{061C}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]");
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(gobj())),
                      marks->replace(get_text(), 0, "", static_cast<Glib::RegexMatchFlags>(0)).c_str());
}

void ParagraphLabel::applyLinkNames() {
  if (!linkName_) return;
  AtkObject* text = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  const int count = atk_object_get_n_accessible_children(text);
  for (int i = 0; i < count; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(text, i);
    if (child == nullptr) continue;
    if (ATK_IS_HYPERLINK_IMPL(child)) {
      AtkHyperlink* link = atk_hyperlink_impl_get_hyperlink(ATK_HYPERLINK_IMPL(child));
      gchar* uri = link != nullptr ? atk_hyperlink_get_uri(link, 0) : nullptr;
      if (uri != nullptr) atk_object_set_name(child, linkName_(uri).c_str());
      g_free(uri);
      if (link != nullptr) g_object_unref(link);
    }
    g_object_unref(child);
  }
}

void ParagraphLabel::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void ParagraphLabel::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = 0;
}

DottedLine::DottedLine(double height, double dash, double gap) : height_(height), dash_(dash), gap_(gap) {
  set_size_request(-1, static_cast<int>(std::ceil(height)));
  get_style_context()->add_class("dotted-line");
}

bool DottedLine::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gdk::RGBA color = get_style_context()->get_color(get_state_flags());
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha() * 0.5);
  cr->set_line_width(height_);
  const double width = get_allocated_width();
  const int dashes = static_cast<int>(std::floor(width / (dash_ + gap_)));
  for (int i = 0; i < dashes; ++i) {
    const double x = i * (dash_ + gap_);
    cr->move_to(x, height_ / 2);
    cr->line_to(x + dash_, height_ / 2);
  }
  cr->stroke();
  return true;
}

bool TranslatedText::isRightToLeft(const std::string& language) {
  static const std::array<const char*, 6> kRtl = {"ar", "fa", "he", "iw", "ps", "ur"};
  return std::any_of(kRtl.begin(), kRtl.end(), [&](const char* l) { return language == l; });
}

TranslatedText::TranslatedText(TwitterTextOptions options, const std::string& language, int spacing)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, spacing), text_(std::move(options)) {
  get_style_context()->add_class("translated-text");
  set_margin_top(spacing);
  pack_start(line_, Gtk::PACK_SHRINK);
  pack_start(text_, Gtk::PACK_SHRINK);
  line_.show();
  text_.show();
  const Gtk::TextDirection direction = isRightToLeft(language) ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR;
  set_direction(direction);
  text_.set_direction(direction);
  text_.label().set_direction(direction);
}

LineClip::LineClip(Gtk::Label& label, int lines, std::string markup, Cut cut)
    : label_(&label), lines_(lines), markup_(std::move(markup)), cut_(std::move(cut)) {
  set_has_window(false);
  label_->set_parent(*this);
  // Another font or size (a theme, the text size setting) cuts the text elsewhere; other colours do not.
  styleUpdated_ = label_->signal_style_updated().connect([this] {
    if (fit_.width > 0 && TextSizing(layoutOf(markup_, fit_.width)->gobj()) == sizing_) return;
    fit_ = {};
    cutWidth_ = -1;
    queue_resize();
  });
}

LineClip::~LineClip() {
  styleUpdated_.disconnect();
  if (label_ != nullptr) label_->unparent();
}

void LineClip::get_preferred_width_vfunc(int& minimum, int& natural) const {
  label_->get_preferred_width(minimum, natural);
}

void LineClip::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  label_->get_preferred_width_for_height(height, minimum, natural);
}

void LineClip::get_preferred_height_vfunc(int& minimum, int& natural) const {
  label_->get_preferred_height(minimum, natural);
}

void LineClip::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  // Measured on the whole text, whatever cut the label shows now (it was chosen for another width).
  const Fit& fit = width > 0 ? fitFor(width) : fit_;
  if (width <= 0 || (!fit.cut && !cutAt_)) {
    label_->get_preferred_height_for_width(width, minimum, natural);
    return;
  }
  minimum = natural = fit.height;
}

namespace {

// The label's markup as Pango reads it: a label's links (<a href="…">…</a>) are the label's own tags.
std::string withoutLinkTags(const std::string& markup) {
  std::string out;
  out.reserve(markup.size());
  for (std::size_t i = 0; i < markup.size();) {
    if (markup.compare(i, 3, "<a ") == 0 || markup.compare(i, 4, "</a>") == 0) {
      const std::size_t end = markup.find('>', i);
      if (end == std::string::npos) break;
      i = end + 1;
      continue;
    }
    out += markup[i++];
  }
  return out;
}

}  // namespace

Glib::RefPtr<Pango::Layout> LineClip::layoutOf(const std::string& markup, int width) const {
  auto* label = const_cast<Gtk::Label*>(label_);
  auto layout = label->create_pango_layout("");
  layout->set_markup(withoutLinkTags(markup));  // the link styles: bold spans measure wider
  // The label lays its text out in its style's font, spacing and features, which GTK hands it as
  // attributes over the whole text (its context's font is the desktop's default).
  PangoAttrList* own = pango_layout_get_attributes(label->get_layout()->gobj());
  if (own == nullptr) return layout;
  PangoAttrList* attributes = pango_attr_list_copy(pango_layout_get_attributes(layout->gobj()));
  if (attributes == nullptr) attributes = pango_attr_list_new();
  GSList* all = pango_attr_list_get_attributes(own);
  for (GSList* item = all; item != nullptr; item = item->next) {
    auto* attribute = static_cast<PangoAttribute*>(item->data);
    if (attribute->start_index == 0 && attribute->end_index == PANGO_ATTR_INDEX_TO_TEXT_END) {
      pango_attr_list_insert_before(attributes, attribute);  // the list takes it
    } else {
      pango_attribute_destroy(attribute);
    }
  }
  g_slist_free(all);
  pango_layout_set_attributes(layout->gobj(), attributes);
  pango_attr_list_unref(attributes);
  layout->set_width(width * PANGO_SCALE);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  return layout;
}

bool LineClip::fillsLimitAt(int width) const {
  const Fit& fit = fitFor(width);
  return fit.cut.has_value() || fit.lines >= lines_;
}

const LineClip::Fit& LineClip::fitFor(int width) const {
  if (fit_.width == width) return fit_;
  fit_ = Fit{width};
  const auto full = layoutOf(markup_, width);
  sizing_ = TextSizing(full->gobj());
  fit_.lines = full->get_line_count();
  int ignored = 0;
  if (fit_.lines <= lines_) {
    full->get_pixel_size(ignored, fit_.height);
    return fit_;
  }
  fit_.cut = cutFor(full, width);
  layoutOf(cut_(*fit_.cut), width)->get_pixel_size(ignored, fit_.height);
  return fit_;
}

std::optional<std::size_t> LineClip::cutFor(const Glib::RefPtr<Pango::Layout>& full, int width) const {
  // The text of the first lines, then as much of the last line as leaves room for the ellipsis: the
  // longest cut (at a character's edge) whose text with its ellipsis still takes no more lines.
  const Glib::RefPtr<const Pango::LayoutLine> last = full->get_const_line(lines_ - 1);
  const int lineStart = last->get_start_index(), lineEnd = lineStart + last->get_length();
  const std::string text = full->get_text();
  std::vector<int> edges;  // byte offsets of the characters' edges on the last line
  for (int i = lineStart; i <= lineEnd && i <= static_cast<int>(text.size()); ++i) {
    if (i == static_cast<int>(text.size()) || (static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) {
      edges.push_back(i);
    }
  }
  const auto fits = [&](int edge) {
    return layoutOf(cut_(static_cast<std::size_t>(edge)), width)->get_line_count() <= lines_;
  };
  std::size_t low = 0, high = edges.size();  // edges[low - 1] fits (or none), edges[high] does not
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (fits(edges[mid])) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return static_cast<std::size_t>(low > 0 ? edges[low - 1] : lineStart);
}

void LineClip::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (allocation.get_width() > 1 && allocation.get_width() != cutWidth_) {
    // The label shows the text cut for this width before it is laid out at it.
    cutWidth_ = allocation.get_width();
    const Fit& fit = fitFor(cutWidth_);
    // For the developer: how many lines the whole text takes where it stands now, each time it is laid
    // out anew (another width, font or size).
    murmel::log::debugPrint("lineCount: " + std::to_string(fit.lines));
    const std::optional<std::size_t> at = fit.cut;
    if (at != cutAt_) {
      cutAt_ = at;
      label_->set_markup(at ? cut_(*at) : markup_);
    }
  }
  // The label takes its whole height; what lies past the limit is not drawn.
  int minimum = 0, natural = 0;
  label_->get_preferred_height_for_width(allocation.get_width(), minimum, natural);
  Gtk::Allocation child = allocation;
  child.set_height(std::max(natural, allocation.get_height()));
  label_->size_allocate(child);
  set_clip(allocation);
}

bool LineClip::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->save();
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  propagate_draw(*label_, cr);
  cr->restore();
  return false;
}

void LineClip::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (label_ != nullptr) callback(GTK_WIDGET(label_->gobj()), data);
}

void LineClip::on_add(Gtk::Widget*) {}

void LineClip::on_remove(Gtk::Widget* child) {
  if (child == label_) {
    label_->unparent();
    label_ = nullptr;
  }
}

}  // namespace ulo
