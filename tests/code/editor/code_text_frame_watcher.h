#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

// Looks at every frame a window synchronises, as the scene graph takes it: the first
// frame in which the code editor's input shows text records that text's first screen,
// its lines with something on them and how many of those carry syntax colours.
class CodeTextFrameWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged)
    Q_PROPERTY(int lines READ lines NOTIFY seenChanged)
    Q_PROPERTY(int colouredLines READ colouredLines NOTIFY seenChanged)

public:
    using QObject::QObject;

    QQuickWindow *window() const { return window_; }
    void setWindow(QQuickWindow *window);
    bool seen() const;
    int lines() const;
    int colouredLines() const;
    // Forgets the frame seen, to watch for the next one that shows text.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void windowChanged();
    void seenChanged();

private:
    // On the thread that synchronises, while the window's items stand still.
    void synchronised();

    QPointer<QQuickWindow> window_;
    mutable QMutex lock_;
    bool seen_ = false;
    int lines_ = 0;
    int colouredLines_ = 0;
};
