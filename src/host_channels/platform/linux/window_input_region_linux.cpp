#include "host_channels/window_input_region.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

void letWholeWindowTakeInput(QWindow *window)
{
    if (!window || !window->handle())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return; // Wayland and the off-screen platform follow the flag as it is
    xcb_connection_t *connection = x11->connection();
    // No shape at all: the server's default input region is the window's extent.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, static_cast<xcb_window_t>(window->winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(connection);
}
