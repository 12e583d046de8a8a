import QtQuick
import OrvexDeck

// The arm's overview: the product and its address, the robot computer's facts and its
// service switches (read over the arm's own SSH login when the panel is first shown),
// and the arm controller's last error. A refresh button sits in the top right corner.
Item {
    id: panel

    property BrevianController controller: null
    property string displayName: ""
    property string host: ""
    property string username: ""
    property string password: ""

    readonly property string armError: controller !== null ? controller.errorMessage : ""
    // The overview's failure texts share one red.
    readonly property color errorColor: "#E0533D"
    property bool loadedOnce: false

    objectName: "brevian-overview-panel"

    function loadWhenShown() {
        if (!loadedOnce && visible && width > 0) {
            loadedOnce = true
            overview.load()
        }
    }
    onVisibleChanged: loadWhenShown()
    onWidthChanged: loadWhenShown()
    Component.onCompleted: loadWhenShown()

    BrevianOverviewState {
        id: overview
        controller: panel.controller
        host: panel.host
        username: panel.username
        password: panel.password
    }

    ProductOverviewLayout {
        anchors.fill: parent

        ProductOverviewIdentityCard {
            title: panel.displayName
            titleKey: "brevian-identity-title"
            subtitle: panel.host
        }

        ProductOverviewCard {
            objectName: "brevian-machine-card"
            visible: !overview.hasInfo
            height: visible ? implicitHeight : 0
            icon: 0xE0A9
            title: "机器信息"
            Row {
                spacing: 8
                OrvexSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overview.loading
                    size: 14
                }
                Text {
                    objectName: "brevian-machine-status"
                    anchors.verticalCenter: parent.verticalCenter
                    text: overview.loading ? "读取机器信息…"
                                           : (overview.error.length > 0 ? overview.error : "无法读取机器信息")
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
            }
        }

        ProductOverviewFeatureGrid {
            objectName: "brevian-machine-grid"
            visible: overview.hasInfo
            height: visible ? implicitHeight : 0
            features: overview.features
        }

        ProductOverviewCard {
            objectName: "brevian-service-card"
            icon: 0xE139
            title: "服务"
            Column {
                width: parent.width
                spacing: 4
                Repeater {
                    model: overview.services
                    delegate: WorkbenchListRow {
                        id: serviceRow
                        required property var modelData
                        objectName: "brevian-service-" + modelData.unit
                        width: parent.width
                        icon: modelData.unit === "wifi.service" ? 0xE5AE : 0xE412
                        title: modelData.title
                        subtitle: modelData.subtitle
                        // A row without a tap disables its toggle too; the whole row switches.
                        onTap: overview.hasInfo && !overview.switching
                               ? () => overview.toggleService(modelData.unit, !modelData.on) : null
                        trailing: Component {
                            Row {
                                spacing: 10
                                Text {
                                    objectName: "brevian-service-status"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: serviceRow.modelData.status
                                    font.pixelSize: 12
                                    color: overview.hasInfo && serviceRow.modelData.on ? OrvexTheme.palette.success
                                                                            : OrvexTheme.palette.textTertiary
                                }
                                WorkbenchToggle {
                                    objectName: "brevian-service-toggle-" + serviceRow.modelData.unit
                                    anchors.verticalCenter: parent.verticalCenter
                                    value: serviceRow.modelData.on
                                    onChanged: overview.hasInfo && !overview.switching
                                               ? on => overview.toggleService(serviceRow.modelData.unit, on) : null
                                }
                            }
                        }
                    }
                }
                Text {
                    objectName: "brevian-service-error"
                    visible: overview.switchError.length > 0
                    text: overview.switchError
                    font.pixelSize: 12
                    color: panel.errorColor
                }
            }
        }

        // The column leaves it out while hidden; a height bound to its own wrapped
        // implicitHeight loops.
        Text {
            objectName: "brevian-arm-error"
            visible: panel.armError.length > 0
            text: panel.armError
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: panel.errorColor
        }
    }

    OrvexIconButton {
        objectName: "brevian-overview-refresh"
        anchors.top: parent.top
        anchors.topMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 18
        icon: 0xE145
        tooltip: "刷新"
        onPressed: () => overview.refresh()
    }
}
