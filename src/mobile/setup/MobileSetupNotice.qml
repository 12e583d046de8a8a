import QtQuick

// The status line under a step: centred, in the success colour unless it is an error.
Text {
    id: notice

    property bool isIOS: false
    property string message
    property bool isError: false

    MobileSetupColors { id: colors; isIOS: notice.isIOS }

    objectName: "mobile-setup-notice"
    text: message
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    font.pixelSize: 13
    color: isError ? colors.error : colors.success
}
