import QtQuick
import OrvexDeck

// One field of the sign-in form: 46 high, radius 12, 14 px medium text. A password
// field hides its text while `hidden` and carries the eye button that flips it for
// every password field. No field submits the form on Enter.
OrvexTextField {
    id: field

    // The sign-in controller's text this field edits (one of its string properties).
    property OrvexLoginController login: null
    property string textKey
    property bool password: false

    controller: OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: text = field.login ? field.login[field.textKey] : ""
    }
    obscureText: password && login !== null && login.passwordHidden
    textInputAction: password ? Qt.EnterKeyDone : Qt.EnterKeyNext
    enableSuggestions: !password
    autocorrect: !password
    minHeight: 46
    borderRadius: 12
    style: OrvexTextStyles.style(14, Font.Medium)
    fillColor: OrvexTheme.colors.fill
    borderColor: OrvexTheme.colors.glassBorder
    focusedBorderColor: OrvexTheme.colors.accent
    inputKey: objectName.length > 0 ? objectName + "-input" : ""
    onChanged: text => { if (field.login) field.login[field.textKey] = text }
    suffix: password ? eyeButton : null

    Component {
        id: eyeButton
        OrvexIconButton {
            objectName: field.objectName + "-eye"
            size: 28
            iconSize: 19
            icon: field.login && field.login.passwordHidden ? 0xE0BA : 0xE0BB // eye / eye-off
            tooltip: field.login && field.login.passwordHidden ? "显示密码" : "隐藏密码"
            onPressed: () => field.login.togglePasswordHidden()
        }
    }
}
