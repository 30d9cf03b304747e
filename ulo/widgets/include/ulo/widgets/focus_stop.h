#pragma once
// A view that answers a click without being a button (a picture, a video's still, a tab) is a stop of the
// keyboard's focus as well: it draws the theme's focus ring while it has the focus (event boxes and
// drawing areas draw none of their own) and answers Enter and Space as the click.

#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include <functional>

#include "ulo/widgets/activation_keys.h"

namespace ulo {

inline void makeFocusStop(Gtk::Widget& widget, std::function<void()> onActivate) {
  widget.set_can_focus(true);
  widget.add_events(Gdk::KEY_PRESS_MASK);
  widget.signal_key_press_event().connect([onActivate = std::move(onActivate)](GdkEventKey* event) {
    if (!isActivationKey(event->keyval) || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0)
      return false;
    onActivate();
    return true;
  });
  widget.signal_draw().connect(
      [&widget](const Cairo::RefPtr<Cairo::Context>& cr) {
        if (widget.has_visible_focus()) {
          widget.get_style_context()->render_focus(cr, 0, 0, widget.get_allocated_width(),
                                                   widget.get_allocated_height());
        }
        return false;
      },
      true);
}

}  // namespace ulo
