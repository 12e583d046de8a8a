import QtQuick
import OrvexDeck

// The ROS car's overview: who the car is (model, address, connection) and what it is
// made of, read from its controller. It has no controls.
ProductOverviewLayout {
    id: panel

    property HalvekController controller: null
    property string displayName: ""
    property string host: ""

    // Bumped whenever the controller tells a change, so the derived values follow it.
    property int revision: 0
    readonly property bool connected: revision >= 0 && controller !== null && controller.connected
    readonly property bool loading: revision >= 0 && controller !== null && controller.loading
    readonly property string footerText: {
        if (revision < 0 || controller === null)
            return ""
        return controller.loading ? "正在读取设备信息…" : controller.error
    }

    objectName: "halvek-overview-panel"

    Connections {
        target: panel.controller
        function onChanged() { panel.revision++ }
    }

    ProductOverviewIdentityCard {
        title: panel.revision >= 0 && panel.controller && panel.controller.machineName.length > 0
               ? panel.controller.machineName : panel.displayName
        titleKey: "halvek-identity-title"
        subtitle: panel.host
        trailing: Component {
            ProductStatusPill {
                objectName: "halvek-connection-pill"
                label: panel.connected ? "已连接" : "连接中…"
                foreground: panel.connected ? OrvexTheme.palette.success : OrvexTheme.palette.textTertiary
                background: panel.connected ? OrvexTheme.palette.successBackground : OrvexTheme.palette.fill
                borderColor: panel.connected ? OrvexTheme.palette.successBorder : OrvexTheme.palette.border
            }
        }
        footer: panel.footerText.length > 0 ? mutedLine : null
    }

    ProductOverviewFeatureGrid {
        features: panel.revision >= 0 && panel.controller ? panel.controller.overviewFeatures() : []
    }

    property Component mutedLine: Component {
        Text {
            objectName: "halvek-overview-footer"
            text: panel.footerText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: OrvexTheme.palette.textTertiary
        }
    }
}
