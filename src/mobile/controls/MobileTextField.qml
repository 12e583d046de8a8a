import QtQuick
import OrvexDeck

// A one-line field of either look over one of the sign-in controller's texts. Android:
// filled (the theme's input fill, radius 14), a leading icon, the label floating above
// the text once there is any or the field has focus, a 1-point outline-variant border
// that turns into a 1.5-point primary one with focus. iOS: the placeholder inside a
// rounded fill. No auto-correction; suggestions only while the text is shown. `suffix`
// is shown at the end (a password's eye button).
Item {
    id: field

    property bool isIOS: false
    // The object and the name of the text property this field edits.
    property QtObject owner: null
    property string textKey
    property string label
    property int icon: 0
    property bool obscureText: false
    property int inputHints: Qt.ImhNone
    property int enterKey: Qt.EnterKeyNext
    // Called with the text when the action key is pressed.
    property var onSubmitted: null
    property Component suffix: null

    readonly property Item input: editor
    readonly property bool focused: editor.activeFocus
    readonly property bool floating: focused || editor.text.length > 0 || editor.preeditText.length > 0

    function focusInput() { editor.forceActiveFocus() }

    implicitWidth: 300
    implicitHeight: isIOS ? 50 : 56

    OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: text = field.owner ? field.owner[field.textKey] : ""
    }
    OrvexTextInputSync {
        input: editor
        controller: editing
        onEdited: text => { if (field.owner) field.owner[field.textKey] = text }
    }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: field.isIOS ? 12 : 14
        color: field.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.inputFill
        border.width: field.isIOS ? 0 : (field.focused ? 1.5 : 1)
        border.color: field.focused ? MobileTheme.material.inputFocusedBorder : MobileTheme.material.inputBorder
    }

    Text {
        id: leading
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 20
        text: field.icon > 0 ? OrvexIcons.glyph(field.icon) : ""
        color: field.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    }

    Text {
        objectName: "mobile-field-label"
        x: editor.x
        width: editor.width
        readonly property bool raised: !field.isIOS && field.floating
        visible: field.isIOS ? editor.text.length === 0 && editor.preeditText.length === 0 : true
        y: raised ? 6 : (field.height - height) / 2
        text: field.label
        font.pixelSize: raised ? 12 : 16
        elide: Text.ElideRight
        color: field.isIOS ? MobileTheme.ios.tertiaryLabel
             : field.focused ? MobileTheme.material.scheme.primary : MobileTheme.material.scheme.onSurfaceVariant
        Behavior on y { NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(150) } }
    }

    TextInput {
        id: editor
        objectName: field.objectName.length > 0 ? field.objectName + "-input" : ""
        x: leading.x + 20 + 12
        y: field.isIOS ? (field.height - height) / 2 : (field.height - height) / 2 + 7
        width: field.width - x - 12 - (suffixLoader.item ? suffixLoader.width + 6 : 0)
        clip: true
        font.pixelSize: 16
        color: field.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        selectionColor: Qt.rgba(0.97, 0.57, 0.2, 0.35)
        selectByMouse: true
        echoMode: field.obscureText ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        passwordMaskDelay: 0
        inputMethodHints: field.inputHints | Qt.ImhNoAutoUppercase
            | (field.obscureText ? Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText : 0)
        EnterKey.type: field.enterKey
        onAccepted: if (typeof field.onSubmitted === "function") field.onSubmitted(text)
    }

    Loader {
        id: suffixLoader
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: field.suffix
        active: field.suffix !== null
    }
}
