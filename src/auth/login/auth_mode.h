#pragma once

#include "ui/controls/orvex_enum_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The three forms of the sign-in screen. In QML: AuthMode.PasswordReset.
namespace AuthMode {
Q_NAMESPACE
QML_ELEMENT

enum Value { Login, Register, PasswordReset };
Q_ENUM_NS(Value)

// "AuthMode.login", "AuthMode.register", "AuthMode.passwordReset".
inline QString toString(Value mode) { return orvexEnumText(mode); }

} // namespace AuthMode
