import QtQuick
import OrvexDeck

// The explore tab's list of topics: one card, one row per item (title and a line of
// category and reply count), rows parted by dividers inset 16 points.
Rectangle {
    id: card

    property var items: []
    property bool isIOS: false
    property var onOpenItem: null

    readonly property var _tokens: MobileTheme.material.tokens

    objectName: "mobile-explore-list"
    implicitHeight: rows.implicitHeight
    radius: 20
    color: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.cardColor
    border.width: isIOS ? 0 : 1
    border.color: MobileTheme.material.cardBorder

    // "社区 · 3 回复"; without a category only the count.
    function metaLine(item) {
        const count = String(item.replyCount) + " 回复"
        return item.category && item.category.length > 0 ? item.category + " · " + count : count
    }

    Column {
        id: rows
        width: card.width
        Repeater {
            model: card.items
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: rows.width
                height: tap.implicitHeight

                OrvexTapTarget {
                    id: tap
                    objectName: "mobile-explore-item-" + row.index
                    width: parent.width
                    implicitHeight: text.implicitHeight + 28
                    semanticLabel: row.modelData.title
                    pressedScale: 0.99
                    borderRadius: 20
                    onTap: () => { if (typeof card.onOpenItem === "function") card.onOpenItem(row.modelData) }

                    Column {
                        id: text
                        x: 16
                        y: 14
                        width: parent.width - 32
                        spacing: 4
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: card._tokens.textPrimary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "mobile-explore-item-meta"
                            width: parent.width
                            text: card.metaLine(row.modelData)
                            font.pixelSize: 12
                            color: card._tokens.textTertiary
                            elide: Text.ElideRight
                        }
                    }
                }
                Rectangle {
                    visible: row.index < card.items.length - 1
                    x: 16
                    width: parent.width - 32
                    anchors.bottom: parent.bottom
                    height: 1
                    color: card._tokens.separator
                }
            }
        }
    }
}
