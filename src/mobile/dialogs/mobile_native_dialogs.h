#pragma once

#include "mobile/dialogs/mobile_sheet_action.h"

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MethodChannelRegistry;

// The phone dialogs' first try: the native iOS shell's own sheet, alert or prompt over
// "orvexdeck/native_shell", asked only while the shell has taken over. Anything but a
// usable answer (the shell not active, no handler, an error, "not implemented", an index
// outside the list, an answer of another kind) leaves the dialog to the in-app view.
struct MobileNativeAnswer {
    enum class Kind { Chosen, Cancelled, Unavailable };
    Kind kind = Kind::Unavailable;
    // The chosen action's index, or the entered text.
    QVariant value;
};

class MobileNativeDialogs {
public:
    // Where the dialogs reach the native shell, and whether it is active (checked at
    // every call). Set once by the application's entry; tests set their own.
    static void setChannels(MethodChannelRegistry *channels);
    static void setActiveCheck(std::function<bool()> isActive);
    static MethodChannelRegistry *channels();
    static bool active();

    static QCoro::Task<MobileNativeAnswer> actionSheet(QString title, std::optional<QString> message,
                                                       QList<MobileSheetAction> actions);
    static QCoro::Task<MobileNativeAnswer> alert(QString title, QString message, QString cancelLabel,
                                                 QList<MobileSheetAction> actions);
    static QCoro::Task<MobileNativeAnswer> textPrompt(QString title, QString placeholder, std::optional<QString> initialText,
                                                      bool obscureText, QString confirmLabel);
};

inline const QString kMobileNativeShellChannel = QStringLiteral("orvexdeck/native_shell");
