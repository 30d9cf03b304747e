#include "murmel/widgets/custom_text_field.h"

#include <gdk/gdkkeysyms.h>
#include <pangomm/fontdescription.h>

#include <algorithm>
#include <string>

namespace murmel {

CustomTextField::CustomTextField(const std::string& initialText, const std::string& hintText,
                                 std::function<void(std::string)> onSaved, int lines)
    : onSaved_(std::move(onSaved)), css_(Gtk::CssProvider::create()) {
  lines = std::max(lines, 1);
  css_->load_from_data(std::string(".custom-text-field { font-size: ") + std::to_string(kFontSize) +
                       "px; } .custom-text-field-hint { color: " + kHintColor + "; }");
  for (Gtk::Widget* widget : {static_cast<Gtk::Widget*>(&view_), static_cast<Gtk::Widget*>(&hint_)}) {
    widget->get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    widget->get_style_context()->add_class("custom-text-field");
  }
  hint_.get_style_context()->add_class("custom-text-field-hint");

  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view_.set_left_margin(kHorizontalPadding);
  view_.set_right_margin(kHorizontalPadding);
  view_.set_top_margin(0);
  view_.set_bottom_margin(0);
  view_.set_accepts_tab(false);
  view_.get_buffer()->set_text(initialText);
  view_.signal_key_press_event().connect(sigc::mem_fun(*this, &CustomTextField::onKey), false);
  // A text area draws no focus of its own: the frame around it (or the field) shows the focus ring.
  const auto ring = [this](bool on) {
    Gtk::Widget* parent = get_parent();
    Gtk::Widget* holder = parent != nullptr && parent->get_style_context()->has_class(kFrameClass) ? parent : this;
    if (on) {
      holder->get_style_context()->add_class("focus-within");
    } else {
      holder->get_style_context()->remove_class("focus-within");
    }
  };
  view_.signal_focus_in_event().connect([ring](GdkEventFocus*) { ring(true); return false; });
  view_.signal_focus_out_event().connect([ring](GdkEventFocus*) { ring(false); return false; });

  // Room for `lines` lines of the field's font; more text scrolls.
  auto layout = view_.create_pango_layout("Xg");
  int width = 0;
  int lineHeight = 0;
  layout->get_pixel_size(width, lineHeight);
  scroller_.set_policy(Gtk::POLICY_NEVER, lines == 1 ? Gtk::POLICY_EXTERNAL : Gtk::POLICY_AUTOMATIC);
  scroller_.set_min_content_height(lineHeight);
  scroller_.set_max_content_height(lineHeight * lines);
  scroller_.set_propagate_natural_height(true);
  scroller_.add(view_);
  add(scroller_);

  hint_.set_text(hintText);
  // The hint hides once text is typed; the name a screen reader reads stays.
  if (auto accessible = view_.get_accessible()) accessible->set_name(hintText);
  hint_.set_halign(Gtk::ALIGN_START);
  hint_.set_valign(Gtk::ALIGN_START);
  hint_.set_margin_start(kHorizontalPadding);
  hint_.set_no_show_all(true);
  if (lines == 1) {
    hint_.set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    // A hint of several lines (the cookie form's steps) wraps within the field as its text would. The
    // overlay would give it the height it has at its natural width, one line a paragraph: it gets the
    // field's whole room instead, and wraps to its width.
    hint_.set_line_wrap(true);
    hint_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    hint_.set_xalign(0);
    hint_.set_halign(Gtk::ALIGN_FILL);
    hint_.set_margin_end(kHorizontalPadding);
    signal_get_child_position().connect(
        [this](Gtk::Widget* child, Gdk::Rectangle& room) {
          if (child != &hint_) return false;
          room = Gdk::Rectangle(0, 0, scroller_.get_allocated_width(), scroller_.get_allocated_height());
          return true;
        },
        false);
  }
  add_overlay(hint_);
  set_overlay_pass_through(hint_, true);  // clicks on the hint go to the text

  view_.get_buffer()->signal_changed().connect(
      [this] { hint_.set_visible(view_.get_buffer()->size() == 0); });
  hint_.set_visible(initialText.empty());
  scroller_.show_all();
}

std::string CustomTextField::text() const {
  return view_.get_buffer()->get_text();
}

void CustomTextField::setText(const std::string& text) {
  view_.get_buffer()->set_text(text);
}

void CustomTextField::save() {
  if (onSaved_) onSaved_(text());
}

bool CustomTextField::onKey(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
      event->keyval != GDK_KEY_ISO_Enter) {
    return false;
  }
  // The field's keyboard action is "next": Enter goes on to the following field, it adds no line.
  if (Gtk::Widget* top = get_toplevel(); top != nullptr && top->get_is_toplevel()) {
    top->child_focus(Gtk::DIR_TAB_FORWARD);
  }
  return true;
}

}  // namespace murmel
