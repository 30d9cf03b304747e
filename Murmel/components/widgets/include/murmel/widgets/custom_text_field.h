#pragma once
// CustomTextField: the text field of the cookie entry form — 15 px text, a grey hint while it is empty,
// 20 px padding left and right, wrapping over at most `lines` lines (scrolling beyond). Enter moves to
// the next field instead of breaking the line; the form hands the text to `onSaved` when it is saved.
//
//   auto* field = Gtk::manage(new CustomTextField("", "auth_token=...; ct0=...", [this](std::string t) {
//     cookie_ = std::move(t);
//   }, 4));
//   ... on "save": field->save();

#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <functional>
#include <string>

namespace murmel {

class CustomTextField : public Gtk::Overlay {
 public:
  static constexpr int kFontSize = 15;
  static constexpr int kHorizontalPadding = 20;
  static constexpr const char* kHintColor = "#BDBDBD";  // grey 400
  // A container of this class around the field draws the field's frame, and with it its focus ring.
  static constexpr const char* kFrameClass = "field-frame";

  CustomTextField(const std::string& initialText, const std::string& hintText,
                  std::function<void(std::string text)> onSaved, int lines = 1);

  [[nodiscard]] std::string text() const;
  void setText(const std::string& text);
  // Hands the current text to the save action (the enclosing form calls this when it is saved).
  void save();

  // The widget that takes the keyboard focus.
  [[nodiscard]] Gtk::TextView& input() { return view_; }
  [[nodiscard]] bool hintShown() const { return hint_.get_visible(); }

 private:
  bool onKey(GdkEventKey* event);

  std::function<void(std::string)> onSaved_;
  Glib::RefPtr<Gtk::CssProvider> css_;
  Gtk::ScrolledWindow scroller_;
  Gtk::TextView view_;
  Gtk::Label hint_;
};

}  // namespace murmel
