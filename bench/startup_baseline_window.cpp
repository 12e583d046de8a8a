// A minimal Qt Quick window: one filled rectangle with a line of text. It reports
// its first presented frame on standard error exactly like the application does,
// so the start-up benchmark can compare the two.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(1440, 900);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { anchors.fill: parent; color: '#161618';"
                      " Text { anchors.centerIn: parent; text: 'OrvexDeck'; color: 'white' } }",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(1440, 900));
    bool reported = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&reported] {
        if (reported)
            return;
        reported = true;
        QTextStream(stderr) << "orvexdeck: first-visible-frame" << Qt::endl;
    }, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
