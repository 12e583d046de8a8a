#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CodeWorkspaceSession;
class QQuickItem;

struct MobileCodeDirectoryPickerTexts {
    QString title = QStringLiteral("选择项目目录");
    QString confirmLabel = QStringLiteral("使用此目录");
    QString description = QStringLiteral("文件浏览、编辑和 Agent 都会以此目录作为工作目录。");
    // Whether a folder may be chosen; none: every folder.
    std::function<bool(const QString &path)> canSelect;
    std::optional<QString> invalidSelectionMessage;
};

// What the picker's sheet shows beside the folders: its texts, where it starts and the
// selection rule, which it asks for each folder it shows.
class MobileCodeDirectoryPickerSetup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showMobileCodeDirectoryPicker.")
    Q_PROPERTY(QObject *session READ session CONSTANT)
    Q_PROPERTY(QString startPath READ startPath CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString invalidSelectionMessage READ invalidSelectionMessage CONSTANT)

public:
    MobileCodeDirectoryPickerSetup(CodeWorkspaceSession *session, QString startPath,
                                   MobileCodeDirectoryPickerTexts texts, QObject *parent = nullptr);

    QObject *session() const;
    QString startPath() const { return startPath_; }
    QString title() const { return texts_.title; }
    QString confirmLabel() const { return texts_.confirmLabel; }
    QString description() const { return texts_.description; }
    QString invalidSelectionMessage() const { return texts_.invalidSelectionMessage.value_or(texts_.description); }
    Q_INVOKABLE bool allows(const QString &path) const;
    // The content's height on this screen (height and safe-area padding, top and bottom).
    Q_INVOKABLE double sheetHeight(double screenHeight, double safeAreaPadding, bool isIOS) const;

private:
    QObject *session_;
    QString startPath_;
    MobileCodeDirectoryPickerTexts texts_;
};

// Lets the user walk the device's folders on the phone's modal sheet and pick one: the
// chosen folder's path, or none when the sheet was closed or dismissed, or when
// `context` went meanwhile. It starts at initialPath trimmed, or at the workspace's
// root when that is blank.
QCoro::Task<std::optional<QString>> showMobileCodeDirectoryPicker(QQuickItem *context, QString initialPath, bool isIOS,
                                                                  CodeWorkspaceSession *session,
                                                                  MobileCodeDirectoryPickerTexts texts = {});
