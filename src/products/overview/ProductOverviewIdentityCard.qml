import QtQuick
import OrvexDeck

// The card at the top of a product overview: the device's name, with an optional
// trailing view (a status pill) at the row's end, its identity in a small monospace
// line, and an optional muted footer.
ProductExperiencePanel {
    id: card

    property string title: ""
    property string subtitle: ""
    // The identity of the title text for tests and lookups.
    property string titleKey: "product-overview-identity-title"
    property Component trailing: null
    property Component footer: null

    objectName: "product-overview-identity-card"
    padding: 20
    implicitHeight: column.height + 2 * padding

    Column {
        id: column
        width: card.width - 2 * card.padding
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, trailingView.height)
            Text {
                id: titleText
                objectName: card.titleKey
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (trailingView.item ? trailingView.width + 12 : 0)
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.title
                font.pixelSize: 24
                font.weight: Font.Bold
                color: OrvexTheme.palette.textPrimary
            }
            Loader {
                id: trailingView
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: card.trailing
            }
        }
        Text {
            objectName: "product-overview-identity-subtitle"
            width: parent.width
            elide: Text.ElideRight
            text: card.subtitle
            font.family: Qt.fontFamilies().indexOf("Menlo") >= 0 ? "Menlo" : "monospace"
            font.pixelSize: 12
            color: OrvexTheme.palette.textSecondary
        }
        Loader {
            width: parent.width
            active: card.footer !== null
            visible: active
            sourceComponent: card.footer
        }
    }
}
