#include "engine/weak_view.h"

#include <gtkmm/window.h>

#include "engine/view.h"

namespace engine {

struct WeakView::Ref {
  GWeakRef weak;
  explicit Ref(GObject* object) { g_weak_ref_init(&weak, object); }
  ~Ref() { g_weak_ref_clear(&weak); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
};

WeakView::WeakView(View* view)
    : ref_(std::make_shared<Ref>(view != nullptr ? G_OBJECT(view->gobj()) : nullptr)) {}

View* WeakView::get() const {
  gpointer object = g_weak_ref_get(&ref_->weak);
  if (object == nullptr) return nullptr;
  // The view's C++ object lives as long as its GObject; the extra reference is only for the look-up.
  auto* view = dynamic_cast<View*>(Glib::wrap(GTK_WIDGET(object)));
  g_object_unref(object);
  return view;
}

Gtk::Window* WeakView::window() const {
  View* view = get();
  return view != nullptr ? view->window() : nullptr;
}

}  // namespace engine
