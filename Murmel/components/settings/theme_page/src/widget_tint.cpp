#include "murmel/settings/widget_tint.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace murmel {
namespace {

constexpr const char* kTintKey = "murmel-tint";

}  // namespace

void tint(Gtk::Widget& widget, ulo::Color color) {
  // One provider per widget, kept on the widget: a widget tinted on every refresh would otherwise
  // collect a provider per refresh.
  auto* existing = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget.gobj()), kTintKey));
  if (existing == nullptr) {
    existing = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget.gobj()), GTK_STYLE_PROVIDER(existing),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
    g_object_set_data_full(G_OBJECT(widget.gobj()), kTintKey, existing, g_object_unref);
  }
  const std::string sheet = "* { color: " + ulo::cssColor(color) + "; }";
  gtk_css_provider_load_from_data(existing, sheet.c_str(), -1, nullptr);
}

}  // namespace murmel
