// The same window in GTK 3, with the default theme and font: what a user
// might get instead.

#include <gtk/gtk.h>

#include "window_content.h"

using namespace bench;

// Places two framed text panes and five buttons at the pixel boxes of window_content.h inside a
// GtkFixed, which does no layout of its own, then runs the main loop until the window is
// destroyed.
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kCaption);
  gtk_window_set_default_size(GTK_WINDOW(window), kClientWidth, kClientHeight);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), kLeft, kTop);
  // Ends gtk_main when the window is closed; without it the process would live on with no window.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, kClientWidth, kClientHeight);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  for (int i = 0; i < 2; ++i) {
    const Box& b = kPanes[i];
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_widget_set_size_request(frame, b.width, b.height);
    GtkWidget* label = gtk_label_new(kTexts[i]);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Caps the natural width at about one character, so the size request below, not the text's
    // length, sets where lines wrap.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
    // Four pixels are left for the frame's border; -1 lets the wrapped text set the height.
    gtk_widget_set_size_request(label, b.width - 4, -1);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_widget_set_valign(label, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(frame), label);
    gtk_fixed_put(GTK_FIXED(fixed), frame, b.left, b.top);
  }
  for (int i = 0; i < 5; ++i) {
    const Box& b = kButtons[i];
    GtkWidget* button = gtk_button_new_with_label(kButtonCaptions[i]);
    // This is a minimum: a theme needing more room makes the button outgrow its box.
    gtk_widget_set_size_request(button, b.width, b.height);
    gtk_fixed_put(GTK_FIXED(fixed), button, b.left, b.top);
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
