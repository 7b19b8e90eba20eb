/*
 * A small window that drags the files named on its command line as text/uri-list, the way a file
 * manager does: the desktop journeys press the mouse on it and let go over the app's window, so
 * the drop travels the whole X drag-and-drop path. Prints "ready" once shown and "end" when the
 * drag is over, then quits.
 */
#include <gtk/gtk.h>
#include <stdio.h>

static gchar **uris;

static void on_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info,
                   guint time, gpointer user) {
  gtk_selection_data_set_uris(data, uris);
}

static void on_end(GtkWidget *widget, GdkDragContext *context, gpointer user) {
  printf("end\n");
  fflush(stdout);
  gtk_main_quit();
}

static gboolean on_map(GtkWidget *widget, GdkEvent *event, gpointer user) {
  printf("ready\n");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  uris = g_new0(gchar *, argc);
  for (int i = 1; i < argc; ++i) uris[i - 1] = g_filename_to_uri(argv[i], NULL, NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "qd-drag-source");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);

  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
