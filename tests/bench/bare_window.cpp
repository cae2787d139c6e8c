// The yardstick of window.bench.mjs: WebKitGTK as it comes, in a window of Velto's size, showing an empty page.
#include <webkit2/webkit2.h>

int main()
{
    gtk_init(nullptr, nullptr);
    auto* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* const view = webkit_web_view_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1520, 940);
    gtk_container_add(GTK_CONTAINER(window), view);
    // The colour tells the page's first frame from the empty window.
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<body style='background: teal'>", nullptr);
    gtk_widget_show_all(window);
    gtk_main();
}
