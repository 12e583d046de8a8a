#pragma once

#include "code/code_workspace_types.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>

class QQuickItem;

// The Code section's sheets and dialogs in either look: the iOS look's are the phone's
// own (native while the native shell is active); the Android look's are a bottom sheet of
// icon rows and alert dialogs on the modal layer. `context` is the section's view: once
// it is gone, each gives nothing.
namespace MobileCodeDialogs {

// Shows one of the section's views (a file of the app's QML module) on the phone's modal
// sheet with these sheet options and gives the value it closed with; nothing when it could
// not open or `context` went. `companion`, if any, is deleted with the sheet.
QCoro::Task<QVariant> showSheet(QQuickItem *context, QString viewFile, QVariantMap options,
                                QObject *companion = nullptr);

struct Choice {
    QString label;
    QString value;
    int icon = 0; // the Android look's row icon (Lucide code point)
    bool destructive = false;
};

// The chosen value, or none.
QCoro::Task<std::optional<QString>> choose(QQuickItem *context, bool isIOS, QString title,
                                           std::optional<QString> message, QList<Choice> choices);
// True only when the user confirms the destructive action.
QCoro::Task<bool> confirm(QQuickItem *context, bool isIOS, QString actionLabel, QString message, QString title);
// The typed text as typed, or none when cancelled. The Android look's field starts with
// the initial text selected; submitting it confirms.
QCoro::Task<std::optional<QString>> promptName(QQuickItem *context, bool isIOS, QString title, QString confirmLabel,
                                               QString hint, QString initialText);
// What to do with a name taken in the project's root: keep both, or (for a file) replace.
QCoro::Task<std::optional<CodeUploadConflictPolicy>> uploadConflict(QQuickItem *context, bool isIOS, QString name,
                                                                    bool existingIsFile);

} // namespace MobileCodeDialogs
