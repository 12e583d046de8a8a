#include "mobile/remote_desktop/x_input_recorder.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

struct XInputRecorder::Connection {
    xcb_connection_t *xcb = nullptr;
    xcb_window_t window = 0;
    xcb_keycode_t minKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;

    ~Connection()
    {
        if (xcb)
            xcb_disconnect(xcb);
    }
    quint32 keysymOf(xcb_keycode_t code) const
    {
        const size_t index = size_t(code - minKeycode) * size_t(keysymsPerKeycode);
        return index < keysyms.size() ? keysyms[index] : 0;
    }
};

XInputRecorder::XInputRecorder() = default;
XInputRecorder::~XInputRecorder() = default;

bool XInputRecorder::start(const QString &display, QString *error)
{
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->xcb = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection->xcb)) {
        *error = QStringLiteral("cannot connect to X display ") + display;
        return false;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection->xcb);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t *screen = screens.data;

    connection->minKeycode = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection->xcb, xcb_get_keyboard_mapping(connection->xcb, setup->min_keycode, count), nullptr);
    if (!mapping) {
        *error = QStringLiteral("no keyboard mapping");
        return false;
    }
    connection->keysymsPerKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    connection->keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    std::free(mapping);

    connection->window = xcb_generate_id(connection->xcb);
    const uint32_t values[] = {screen->white_pixel, 1, // override-redirect: no manager places it
                               XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_KEY_PRESS
                                   | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection->xcb, XCB_COPY_FROM_PARENT, connection->window, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection->xcb, connection->window);
    xcb_set_input_focus(connection->xcb, XCB_INPUT_FOCUS_POINTER_ROOT, connection->window, XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(connection->xcb, xcb_get_input_focus(connection->xcb), nullptr));
    if (xcb_connection_has_error(connection->xcb)) {
        *error = QStringLiteral("the recording window failed");
        return false;
    }
    connection_ = std::move(connection);
    return true;
}

void XInputRecorder::poll()
{
    if (!connection_)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_->xcb)) {
        const int type = event->response_type & ~0x80;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            const auto *button = reinterpret_cast<xcb_button_press_event_t *>(event);
            events_.append({type == XCB_BUTTON_PRESS ? Event::ButtonPress : Event::ButtonRelease, button->detail, 0,
                            button->root_x, button->root_y, button->state});
        } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            events_.append({type == XCB_KEY_PRESS ? Event::KeyPress : Event::KeyRelease, 0,
                            connection_->keysymOf(key->detail), key->root_x, key->root_y, key->state});
        }
        std::free(event);
    }
}

QList<XInputRecorder::Event> XInputRecorder::take()
{
    poll();
    const QList<Event> taken = events_;
    events_.clear();
    return taken;
}
