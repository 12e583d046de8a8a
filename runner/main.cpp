#include "app/orvex_app.h"
#include "common/process_heap_tuning.h"
#include "host_channels/method_channel.h"
#include "main_host_window.h"
#include "platform/host_channels.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QLocale>
#include <QThreadPool>

int main(int argc, char *argv[])
{
    tuneProcessHeap();
    QGuiApplication::setOrganizationName(QStringLiteral("OrvexDeck"));
    QGuiApplication::setApplicationName(QStringLiteral("OrvexDeck"));
    // The embedded web views (and the hidden page that signs them in) render through
    // one OpenGL context shared with the application's windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    // The session bus connection is made on a worker right away. Its first user on the UI
    // thread is Qt's accessibility bridge, which connects as soon as the root view makes
    // its first item with accessibility properties, and would hold up the first frame
    // until the bus answers (without a bus, until the autolaunch attempt gives up).
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Closing the main window (its close button goes through "orvexdeck/window") ends
    // the program.
    app.setQuitOnLastWindowClosed(true);

    MethodChannelRegistry channels;
    MainHostWindow window;
    // Installed before the entry point runs, so the application's first calls find them.
    registerHostChannels(channels, window);

    // The window is shown transparent and ignoring the mouse so the application can
    // draw its first frames before revealing it.
    window.show();
    orvexAppMain(OrvexHostContext{&window, &channels});
    return app.exec();
}
