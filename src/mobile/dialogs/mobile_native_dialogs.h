#pragma once

#include "mobile/dialogs/mobile_sheet_action.h"

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>

// The phone dialogs' first try: the native iOS shell's own sheet, alert or prompt over
// "orvexdeck/native_shell" (MobileNativeShell's channels), asked only while
// `nativeShellActive`. Anything but a usable answer (the shell not active, no handler,
// an error, "not implemented", an index outside the list, an answer of another kind)
// leaves the dialog to the in-app view.
struct MobileNativeAnswer {
    enum class Kind { Chosen, Cancelled, Unavailable };
    Kind kind = Kind::Unavailable;
    // The chosen action's index, or the entered text.
    QVariant value;
};

class MobileNativeDialogs {
public:
    static QCoro::Task<MobileNativeAnswer> actionSheet(QString title, std::optional<QString> message,
                                                       QList<MobileSheetAction> actions);
    static QCoro::Task<MobileNativeAnswer> alert(QString title, QString message, QString cancelLabel,
                                                 QList<MobileSheetAction> actions);
    static QCoro::Task<MobileNativeAnswer> textPrompt(QString title, QString placeholder, std::optional<QString> initialText,
                                                      bool obscureText, QString confirmLabel);
};
