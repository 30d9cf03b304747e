/*
 * Gives GTK widgets an accessible that reports a role, extra states, a click and, if wanted, no
 * children. Two parts meet here: subclasses of GTK's accessible types, made at run time and set on
 * a widget class, and a ScreenReaderControl attached to each widget instance. The handlers of the
 * made types look up that instance's control on every call and leave the rest to the class they
 * were derived from. A widget without a control therefore behaves much like its GTK base.
 */
#include "ulo/widgets/screen_reader_control.h"

#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>
#include <string>

#include "ulo/widgets/control_name.h"

namespace ulo {
namespace {

constexpr const char* kControlData = "ulo-screen-reader-control";

// Null once the accessible has lost its widget, or when the widget has no control; callers must
// handle both.
const ScreenReaderControl* controlOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget != nullptr ? static_cast<const ScreenReaderControl*>(g_object_get_data(G_OBJECT(widget), kControlData))
                           : nullptr;
}

// The class each of the types made here was derived from, for what they leave to it.
std::map<GType, AtkObjectClass*>& parents() {
  static std::map<GType, AtkObjectClass*> classes;
  return classes;
}

// Walks up from the object's own type, so a type derived further from a made one still finds its
// entry. The handlers use the result unchecked: they are installed only by
// controlAccessibleClassInit, which records the entry first.
AtkObjectClass* parentOf(AtkObject* object) {
  for (GType type = G_OBJECT_TYPE(object); type != 0; type = g_type_parent(type)) {
    if (auto found = parents().find(type); found != parents().end()) return found->second;
  }
  return nullptr;
}

bool pressable(AtkObject* object) {
  const ScreenReaderControl* control = controlOf(object);
  return control != nullptr && static_cast<bool>(control->activate);
}

gint actionCount(AtkAction* action) { return pressable(ATK_OBJECT(action)) ? 1 : 0; }

// True means the click was queued, not that it ran. The reference keeps the widget's memory valid
// until the idle callback, which looks the control up again since it may be replaced or gone by
// then.
gboolean doAction(AtkAction* action, gint index) {
  if (index != 0 || !pressable(ATK_OBJECT(action))) return false;
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  g_object_ref(widget);
  // On a later turn: the screen reader's call must return before the click may open or close anything.
  Glib::signal_idle().connect_once([widget] {
    // Unless the view went meanwhile (its C++ side with it).
    const auto* control = static_cast<const ScreenReaderControl*>(g_object_get_data(G_OBJECT(widget), kControlData));
    if (control != nullptr && control->activate && !gtk_widget_in_destruction(widget) &&
        Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)) != nullptr) {
      const std::function<void()> activate = control->activate;  // the click may replace the control
      activate();
    }
    // Balances the reference taken in doAction, whether or not the click ran.
    g_object_unref(widget);
  });
  return true;
}

const gchar* actionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

void actionInterfaceInit(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->get_n_actions = actionCount;
  action->do_action = doAction;
  action->get_name = actionName;
}

// The parent's call hands over a new reference, which passes on to the caller. States are only
// added, so one the parent already reports cannot be cleared from here.
AtkStateSet* controlStates(AtkObject* object) {
  AtkStateSet* states = parentOf(object)->ref_state_set(object);
  const ScreenReaderControl* control = controlOf(object);
  if (control != nullptr && control->states) {
    for (AtkStateType state : control->states()) atk_state_set_add_state(states, state);
  }
  return states;
}

// Must agree with controlChild: with hidesContents set, the count is 0 and every index gives null.
gint controlChildCount(AtkObject* object) {
  const ScreenReaderControl* control = controlOf(object);
  AtkObjectClass* parent = parentOf(object);
  if ((control != nullptr && control->hidesContents) || parent->get_n_children == nullptr) return 0;
  return parent->get_n_children(object);
}

AtkObject* controlChild(AtkObject* object, gint index) {
  const ScreenReaderControl* control = controlOf(object);
  AtkObjectClass* parent = parentOf(object);
  if ((control != nullptr && control->hidesContents) || parent->ref_child == nullptr) return nullptr;
  return parent->ref_child(object, index);
}

// Replaces the parent's lookup, so only a description set on the accessible itself is read, and
// null where there is none.
const gchar* ownDescription(AtkObject* object) { return object->description; }

void controlAccessibleClassInit(gpointer klass, gpointer) {
  parents()[G_TYPE_FROM_CLASS(klass)] = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->get_description = ownDescription;
  ATK_OBJECT_CLASS(klass)->ref_state_set = controlStates;
  ATK_OBJECT_CLASS(klass)->get_n_children = controlChildCount;
  ATK_OBJECT_CLASS(klass)->ref_child = controlChild;
}

// GType names are unique per process and static types stay registered, so each parent is derived
// from once and then served from the map. GtkContainerAccessible, for example, gives
// UloControlGtkContainerAccessible. The sizes are the parent's, as no fields are added.
GType controlAccessibleType(GType parent) {
  static std::map<GType, GType> made;
  if (auto found = made.find(parent); found != made.end()) return found->second;
  GTypeQuery query;
  g_type_query(parent, &query);
  const std::string name = std::string("UloControl") + g_type_name(parent);
  const GType type = g_type_register_static_simple(parent, name.c_str(), query.class_size, controlAccessibleClassInit,
                                                   query.instance_size, nullptr, static_cast<GTypeFlags>(0));
  // A button has its click already.
  if (!g_type_is_a(parent, ATK_TYPE_ACTION)) {
    const GInterfaceInfo action{actionInterfaceInit, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
  }
  made.emplace(parent, type);
  return type;
}

}  // namespace

// The pointer carries a GType number, not an address: controlClassInit unpacks it and nothing may
// dereference it.
void* controlClassData(AccessibleBase base) {
  GType parent = GTK_TYPE_CONTAINER_ACCESSIBLE;
  if (base == AccessibleBase::widget) parent = GTK_TYPE_WIDGET_ACCESSIBLE;
  if (base == AccessibleBase::button) parent = GTK_TYPE_BUTTON_ACCESSIBLE;
  if (base == AccessibleBase::scale) parent = GTK_TYPE_SCALE_ACCESSIBLE;
  return GSIZE_TO_POINTER(controlAccessibleType(parent));
}

void controlClassInit(void* klass, void* data) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), static_cast<GType>(GPOINTER_TO_SIZE(data)));
}

void readAsControl(Gtk::Widget& widget, const Glib::ustring& name, ScreenReaderControl control) {
  // Attaching again deletes the earlier control, so pointers from controlOf must not be kept
  // across this call.
  g_object_set_data_full(G_OBJECT(widget.gobj()), kControlData, new ScreenReaderControl(std::move(control)),
                         [](gpointer data) { delete static_cast<ScreenReaderControl*>(data); });
  // The argument has been moved from, so the role is read from the stored copy.
  const auto* stored = static_cast<const ScreenReaderControl*>(g_object_get_data(G_OBJECT(widget.gobj()), kControlData));
  if (auto accessible = widget.get_accessible()) {
    atk_object_set_role(accessible->gobj(), stored->role);
    if (!name.empty()) nameForScreenReader(widget, name);
  }
}

void readAsDialog(Gtk::Widget& widget, const Glib::ustring& name) {
  if (auto accessible = widget.get_accessible()) atk_object_set_role(accessible->gobj(), ATK_ROLE_DIALOG);
  nameForScreenReader(widget, name);
}

// Only announces the change; a later query still asks the control's states function, which has to
// give the same answer.
void notifyControlState(Gtk::Widget& widget, AtkStateType state, bool on) {
  atk_object_notify_state_change(gtk_widget_get_accessible(widget.gobj()), state, on);
}

}  // namespace ulo
