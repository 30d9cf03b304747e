/*
 * Turns a start of the program into a GTK window that holds the engine's view. The command line
 * handler runs first: it stores the arguments in the application object, registers the application
 * and activates it. Activation then builds the window, passes the stored arguments to the project
 * and registers the plug-ins with the new view's registry. The arguments must therefore be stored
 * before activation reads them; dispose frees them.
 */
#include "my_application.h"

#include "arguments.h"
#include "engine/project.h"
#include "engine/view.h"
#include "generated_plugin_registrant.h"
#include "title_bar_rule.h"

// Xlib's macros break gtkmm's headers, so it comes after them.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

struct _MyApplication {
  GtkApplication parent_instance;
  gchar** entry_point_arguments;  // everything after the program name; null until the command line is handled
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace {

// Must run before the window is shown, since GTK wants a custom title bar set on a window not yet
// realized. Built without X11 support, is_x11 stays false and the header bar is chosen.
void install_title_bar(GtkWindow* window) {
  GdkScreen* screen = gtk_window_get_screen(window);
  bool is_x11 = false;
  const char* wm_name = nullptr;
#ifdef GDK_WINDOWING_X11
  if (screen != nullptr && GDK_IS_X11_SCREEN(screen)) {
    is_x11 = true;
    wm_name = gdk_x11_screen_get_window_manager_name(screen);
  }
#endif
  if (launcher::chooseTitleBar(screen != nullptr, is_x11, wm_name) == launcher::TitleBar::plainTitle) {
    gtk_window_set_title(window, "murmel");
    return;
  }
  GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
  // Showing the window later does not show its children, so the header bar is shown by itself.
  gtk_widget_show(GTK_WIDGET(header_bar));
  gtk_header_bar_set_title(header_bar, "murmel");
  gtk_header_bar_set_show_close_button(header_bar, TRUE);
  gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
}

void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  install_title_bar(window);
  gtk_window_set_default_size(window, 1280, 720);
  gtk_widget_show(GTK_WIDGET(window));

  engine::Project project = engine::Project::fromExecutable();
  // Comes before the project is moved into the view: later changes to this object would not reach
  // it.
  project.setArguments(self->entry_point_arguments);
  engine::View* view = engine::View::create(std::move(project));
  view->show();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view->gobj()));

  fl_register_plugins(view->registry());
}

// Returning TRUE tells GApplication that the command line is fully handled: it parses no options
// itself, and g_application_run returns the exit status set here.
gboolean my_application_local_command_line(GApplication* application, gchar*** arguments, int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  g_strfreev(self->entry_point_arguments);
  self->entry_point_arguments = launcher::copyArgumentsWithoutProgramName(*arguments);

  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    g_error_free(error);
    *exit_status = 1;
    return TRUE;
  }
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  // Dispose can run more than once; nulling the pointer keeps a second run from freeing the vector
  // again.
  g_clear_pointer(&self->entry_point_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

}  // namespace

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication*) {}

MyApplication* my_application_new() {
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", MURMEL_APPLICATION_ID,
                                     "flags", G_APPLICATION_NON_UNIQUE, nullptr));
}
