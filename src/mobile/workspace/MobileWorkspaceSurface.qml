import QtQuick
import OrvexDeck

// A rounded card of the workspace's sections, with the phone layout's card border: the
// secondary grouped background in the iOS look, the low surface container in the
// Android look. Its content is laid out in a column with a padding of 16.
Rectangle {
    id: surface

    property bool isIOS: false
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 32
    radius: 18
    color: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surfaceContainerLow
    border.width: 1
    border.color: isIOS ? MobileTheme.ios.separator
                        : Qt.rgba(MobileTheme.material.scheme.outlineVariant.r, MobileTheme.material.scheme.outlineVariant.g,
                                  MobileTheme.material.scheme.outlineVariant.b, 0.7)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 0
    }
}
