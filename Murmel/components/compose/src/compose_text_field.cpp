// The compose text field. Hashtags and mentions are coloured with one text tag, set again on every
// change.

#include "murmel/compose/compose_widgets.h"

#include <gdk/gdk.h>

#include "murmel/misc/patterns.h"
#include "ulo/color/color.h"
#include "ulo/widgets/control_name.h"

namespace murmel::compose {

namespace {

constexpr int kMinHeight = 220;

}  // namespace

ComposeTextField::ComposeTextField(const ulo::ThemeData& theme) {
  get_style_context()->add_class("compose-text-field");
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view_.set_accepts_tab(false);
  view_.set_size_request(-1, kMinHeight);
  view_.set_left_margin(0);
  view_.set_right_margin(0);
  view_.get_style_context()->add_class("body-large");
  view_.set_input_hints(Gtk::INPUT_HINT_UPPERCASE_SENTENCES | Gtk::INPUT_HINT_SPELLCHECK | Gtk::INPUT_HINT_EMOJI);
  add(view_);

  hint_.set_xalign(0);
  hint_.set_yalign(0);
  hint_.set_halign(Gtk::ALIGN_START);
  hint_.set_valign(Gtk::ALIGN_START);
  hint_.get_style_context()->add_class("body-large");
  hint_.get_style_context()->add_class("compose-hint");
  hint_.set_opacity(0.5);
  add_overlay(hint_);
  set_overlay_pass_through(hint_, true);

  entityTag_ = view_.get_buffer()->create_tag("entity");
  setSecondaryColor(theme.colorScheme.secondary);

  view_.get_buffer()->signal_changed().connect([this] {
    restyle();
    hint_.set_visible(view_.get_buffer()->size() == 0);
    alignEmptyLine();
    changed_.emit();
  });
  view_.signal_direction_changed().connect([this](Gtk::TextDirection) { alignEmptyLine(); });
  if (GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default())) {
    keymap_ = GDK_KEYMAP(g_object_ref(keymap));
    keymapChanged_ = g_signal_connect_swapped(
        keymap_, "direction-changed", G_CALLBACK(+[](ComposeTextField* self) { self->alignEmptyLine(); }), this);
  }
  alignEmptyLine();
  // The field has a cursor of the user's once it had the focus or the cursor was put somewhere.
  view_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    hadCursor_ = true;
    return false;
  });
  view_.get_buffer()->signal_mark_set().connect(
      [this](const Gtk::TextBuffer::iterator&, const Glib::RefPtr<Gtk::TextBuffer::Mark>& mark) {
        if (!settingText_ && mark == view_.get_buffer()->get_insert()) hadCursor_ = true;
      });
}

ComposeTextField::~ComposeTextField() {
  if (keymap_ == nullptr) return;
  g_signal_handler_disconnect(keymap_, keymapChanged_);
  g_object_unref(keymap_);
}

std::string ComposeTextField::text() const {
  auto buffer = const_cast<Gtk::TextView&>(view_).get_buffer();
  return buffer->get_text();
}

void ComposeTextField::setText(const std::string& text) {
  settingText_ = true;
  view_.get_buffer()->set_text(text);
  settingText_ = false;
}

void ComposeTextField::setHint(const std::string& hint) {
  hint_.set_text(hint);
  ulo::nameForScreenReader(view_, hint);
  hint_.set_visible(view_.get_buffer()->size() == 0);
}

void ComposeTextField::insertString(const std::string& text) {
  auto buffer = view_.get_buffer();
  if (buffer->get_has_selection()) return;
  Gtk::TextIter at = hadCursor_ ? buffer->get_insert()->get_iter() : buffer->end();
  at = buffer->insert(at, text);
  buffer->place_cursor(at);
  hadCursor_ = true;
}

// GTK gives an empty line the keyboard's direction, so with a Latin keyboard the caret of the empty field
// stood at the left edge in a right-to-left interface, away from the hint. Until a first character gives
// the text its own direction, the empty line is set against the interface's start edge, where the hint is.
void ComposeTextField::alignEmptyLine() {
  const bool keyboardRightToLeft = keymap_ != nullptr && gdk_keymap_get_direction(keymap_) == PANGO_DIRECTION_RTL;
  const bool interfaceRightToLeft = view_.get_direction() == Gtk::TEXT_DIR_RTL;
  const bool mirrored = view_.get_buffer()->size() == 0 && keyboardRightToLeft != interfaceRightToLeft;
  view_.set_justification(mirrored ? Gtk::JUSTIFY_RIGHT : Gtk::JUSTIFY_LEFT);
}

void ComposeTextField::setSecondaryColor(const ulo::Color& color) {
  entityTag_->property_foreground_rgba() = Gdk::RGBA(ulo::cssColor(color));
}

void ComposeTextField::restyle() {
  auto buffer = view_.get_buffer();
  buffer->remove_tag(entityTag_, buffer->begin(), buffer->end());
  const std::string text = buffer->get_text();
  for (const Pattern* pattern : {&hashtagRegex(), &mentionRegex()}) {
    for (const PatternMatch& m : pattern->allMatches(text)) {
      const auto start = g_utf8_pointer_to_offset(text.c_str(), text.c_str() + m.start);
      const auto end = g_utf8_pointer_to_offset(text.c_str(), text.c_str() + m.end);
      buffer->apply_tag(entityTag_, buffer->get_iter_at_offset(static_cast<int>(start)),
                        buffer->get_iter_at_offset(static_cast<int>(end)));
    }
  }
}

std::vector<std::pair<int, int>> ComposeTextField::styledRanges() const {
  std::vector<std::pair<int, int>> out;
  auto buffer = const_cast<Gtk::TextView&>(view_).get_buffer();
  Gtk::TextIter it = buffer->begin();
  if (!it.has_tag(entityTag_) && !it.forward_to_tag_toggle(entityTag_)) return out;
  while (true) {  // `it` is where a coloured range begins
    Gtk::TextIter end = it;
    end.forward_to_tag_toggle(entityTag_);
    out.emplace_back(it.get_offset(), end.get_offset());
    it = end;
    if (!it.forward_to_tag_toggle(entityTag_)) break;
  }
  return out;
}

}  // namespace murmel::compose
