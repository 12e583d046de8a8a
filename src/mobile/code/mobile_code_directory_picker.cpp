/*
 * Opens the folder picker as a modal sheet and waits for the path it closes with. A setup object
 * carries the texts, the start folder and the selection rule to the QML view, which calls back
 * into it while the sheet is open. The setup is handed to the sheet as its companion and lives as
 * long as the sheet does.
 */
#include "mobile/code/mobile_code_directory_picker.h"

#include "code/code_workspace_session.h"
#include "mobile/code/mobile_code_dialogs.h"
#include "mobile/code/mobile_code_rules.h"

#include <QPointer>

MobileCodeDirectoryPickerSetup::MobileCodeDirectoryPickerSetup(CodeWorkspaceSession *session, QString startPath,
                                                               MobileCodeDirectoryPickerTexts texts, QObject *parent)
    : QObject(parent), session_(session), startPath_(std::move(startPath)), texts_(std::move(texts))
{
}

// Given as a plain QObject, the type the QML property declares.
QObject *MobileCodeDirectoryPickerSetup::session() const { return session_; }

bool MobileCodeDirectoryPickerSetup::allows(const QString &path) const
{
    return !texts_.canSelect || texts_.canSelect(path);
}

// The shared rules work out the height; the view only supplies its screen's measures.
double MobileCodeDirectoryPickerSetup::sheetHeight(double screenHeight, double safeAreaPadding, bool isIOS) const
{
    return mobileCodePickerHeight(screenHeight, safeAreaPadding, isIOS);
}

QCoro::Task<std::optional<QString>> showMobileCodeDirectoryPicker(QQuickItem *context, QString initialPath, bool isIOS,
                                                                  CodeWorkspaceSession *session,
                                                                  MobileCodeDirectoryPickerTexts texts)
{
    QPointer<CodeWorkspaceSession> workspace(session);
    if (!context || !workspace)
        co_return std::nullopt;
    // A path of "  /srv/app " starts at "/srv/app"; one of spaces alone starts at the workspace's
    // root.
    const QString start = initialPath.trimmed().isEmpty() ? workspace->rootPath() : initialPath.trimmed();
    // Made without a parent: showSheet owns it from the call below on, also when the sheet can't
    // open.
    auto *setup = new MobileCodeDirectoryPickerSetup(workspace, start, std::move(texts));
    const QVariantMap properties{{QStringLiteral("isIOS"), isIOS},
                                 {QStringLiteral("setup"), QVariant::fromValue<QObject *>(setup)}};
    auto showing = MobileCodeDialogs::showSheet(context, QStringLiteral("MobileCodeDirectoryPicker.qml"),
                                                {{QStringLiteral("isIOS"), isIOS},
                                                 {QStringLiteral("properties"), properties},
                                                 {QStringLiteral("iosRadius"), 28}},
                                                setup);
    const QVariant result = co_await showing;
    // Closing without a choice leaves no valid value, which must not become an empty path.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}
