// A GTK 4 text entry of another program, for delivery tests on Wayland: every
// Return (activate) appends the entry's text as one UTF-8 line to the file
// named on the command line. Prints "shown" once its window is up, then
// "active" once it has the keyboard focus.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

const char* g_path = nullptr;

void entered(GtkEntry* entry, gpointer) {
    GtkEditable* editable = GTK_EDITABLE(entry);
    if (FILE* f = std::fopen(g_path, "a")) {
        std::fprintf(f, "%s\n", gtk_editable_get_text(editable));
        std::fclose(f);
    }
    gtk_editable_set_text(editable, "");
}

gboolean tellActive(gpointer window) {
    // The compositor's "activated"; is-active waits for a keyboard, which a
    // seat without one gives only once our virtual keyboard exists.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !(gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_FOCUSED))
        return G_SOURCE_CONTINUE;
    std::printf("active\n");
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

void activate(GtkApplication* app, gpointer) {
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), "entry");
    gtk_window_set_default_size(GTK_WINDOW(window), 420, 90);
    GtkWidget* entry = gtk_entry_new();
    g_signal_connect(entry, "activate", G_CALLBACK(entered), nullptr);
    gtk_window_set_child(GTK_WINDOW(window), entry);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(entry);
    std::printf("shown\n");
    std::fflush(stdout);
    g_timeout_add(20, tellActive, window);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_path = argv[1];
    GtkApplication* app = gtk_application_new("org.korvel.TestEntry", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
    char* args[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(app), 1, args);
    g_object_unref(app);
    return status;
}
