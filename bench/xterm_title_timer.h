#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

// The reference terminal of the terminal benchmark: xterm runs a command that sets its
// window title once before its output and once after it, and this process times the two
// title changes as the X server reports them (PropertyNotify on WM_NAME), without
// polling. xterm handles a title sequence where it stands in the output, so the second
// change comes once the output before it has been taken in.
struct XtermTitleTiming {
    double seconds = -1;
    QString error;
};

inline QString windowTitle(xcb_connection_t *x, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(x, cookie, nullptr);
    if (!reply)
        return {};
    const QString title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                            xcb_get_property_value_length(reply));
    std::free(reply);
    return title;
}

// Starts `xterm arguments` on the display and waits (at most limitMs) until its window
// title has been startTitle and then endTitle; xterm is ended afterwards.
inline XtermTitleTiming timeXtermTitles(const QString &display, const QStringList &arguments,
                                        const QString &startTitle, const QString &endTitle, int limitMs)
{
    XtermTitleTiming result;
    int screenNumber = 0;
    xcb_connection_t *x = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        result.error = QStringLiteral("cannot open display ") + display;
        return result;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // New top-level windows are reported, so their titles can be watched from the start.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(x);

    QProcess xterm;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xterm.setProcessEnvironment(environment);
    xterm.setProcessChannelMode(QProcess::MergedChannels);
    xterm.start(QStringLiteral("xterm"), arguments);
    QElapsedTimer clock;
    clock.start();
    qint64 startNs = -1;
    qint64 endNs = -1;
    while (endNs < 0 && clock.elapsed() < limitMs) {
        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (!event) {
            if (xcb_connection_has_error(x) || xterm.waitForFinished(0))
                break;
            pollfd ready{xcb_get_file_descriptor(x), POLLIN, 0};
            ::poll(&ready, 1, 100);
            continue;
        }
        const qint64 now = clock.nsecsElapsed();
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == root) {
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(x);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *changed = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (changed->atom != XCB_ATOM_WM_NAME || changed->state != XCB_PROPERTY_NEW_VALUE)
                break;
            const QString title = windowTitle(x, changed->window);
            if (startNs < 0 && title == startTitle)
                startNs = now;
            else if (startNs >= 0 && title == endTitle)
                endNs = now;
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    if (endNs >= 0)
        result.seconds = double(endNs - startNs) / 1e9;
    else if (xterm.state() == QProcess::NotRunning)
        result.error = QStringLiteral("xterm ended early: ") + QString::fromLocal8Bit(xterm.readAll());
    else
        result.error = startNs < 0 ? QStringLiteral("xterm never showed the start title")
                                   : QStringLiteral("xterm never showed the end title");
    xterm.terminate();
    if (!xterm.waitForFinished(5000)) {
        xterm.kill();
        xterm.waitForFinished(5000);
    }
    xcb_disconnect(x);
    return result;
}
