#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the file and folder pickers share. They open in the user's home folder: left to
// themselves, Qt's pickers start in the process's working folder, which means nothing
// to the person choosing a file.
class OrvexFileDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    using QObject::QObject;

    // The home folder as a file URL; empty when the environment names none.
    QUrl startFolder() const { return homeFolderUrl(); }
    static QUrl homeFolderUrl();
};
