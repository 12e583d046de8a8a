#pragma once

#include <QList>
#include <QString>

#include <memory>

// A small X client of the tests on a display of their own: one window covering the
// screen, holding the input focus, that records the button and key presses and
// releases reaching it (what a remote desktop's injected input does on that display).
class XInputRecorder {
public:
    struct Event {
        enum Kind { ButtonPress, ButtonRelease, KeyPress, KeyRelease } kind;
        int button = 0;      // for buttons
        quint32 keysym = 0;  // for keys: the unshifted keysym of the key code
        int x = 0, y = 0;    // where, on the screen
        quint16 state = 0;   // modifiers and buttons held before the event
    };

    XInputRecorder();
    ~XInputRecorder();

    // Connects to the display (":3") and shows the window; false with `error` set.
    bool start(const QString &display, QString *error);
    // Reads what has arrived, without waiting.
    void poll();
    // Takes the events recorded so far.
    QList<Event> take();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    QList<Event> events_;
};
