import QtQuick
import OrvexDeck

// The card that announces a newer version: lets the user install it in place, follow
// the progress, restart into it, retry, go to the download page or put it off. It
// only shows the updater's phase, progress and message and calls its operations.
// Callbacks are function-valued: `onOpenDownload`, `onDismiss`.
Item {
    id: banner

    property string version: ""
    property string notes: ""
    property var onOpenDownload: null
    property var onDismiss: null
    // An AppUpdater, or null when the update can only be downloaded by hand.
    property var updater: null
    // False until the first frame has been drawn; then the card slides in.
    property bool shown: false

    readonly property int phase: updater ? updater.phase : -1
    readonly property bool working: phase === AppUpdatePhase.Downloading || phase === AppUpdatePhase.Verifying
                                    || phase === AppUpdatePhase.Installing
    readonly property bool progressKnown: phase === AppUpdatePhase.Downloading && updater !== null
                                          && updater.progress !== null && updater.progress !== undefined
    readonly property string statusText: {
        if (phase === AppUpdatePhase.Downloading)
            return progressKnown ? "正在下载 " + Math.round(updater.progress * 100) + "%" : "正在下载…"
        if (phase === AppUpdatePhase.Verifying)
            return "正在校验…"
        if (phase === AppUpdatePhase.Installing)
            return "正在准备安装…"
        return ""
    }
    readonly property string detailText: {
        if (phase === AppUpdatePhase.ReadyToRestart)
            return "新版本已就绪，重启后生效。"
        if (phase === AppUpdatePhase.Failed || phase === AppUpdatePhase.ManualOnly)
            return updater.message
        return ""
    }
    // The right-aligned actions: [label, primary, callback]; none while working.
    readonly property var actions: {
        const later = ["以后再说", false, () => banner._call(banner.onDismiss)]
        if (!updater || phase === AppUpdatePhase.ManualOnly)
            return [later, ["前往下载", true, () => banner._call(banner.onOpenDownload)]]
        if (phase === AppUpdatePhase.Available)
            return [later, ["立即更新", true, () => banner.updater.requestStart()]]
        if (phase === AppUpdatePhase.ReadyToRestart)
            return [later, ["重启并使用新版本", true, () => banner.updater.requestRestartIntoUpdate()]]
        if (phase === AppUpdatePhase.Failed)
            return [later, ["重试", true, () => banner.updater.requestStart()]]
        return []
    }

    function _call(callback) {
        if (typeof callback === "function")
            callback()
    }

    objectName: "app-update-banner-view"
    width: 320
    implicitWidth: 320
    implicitHeight: card.height

    readonly property int _duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(250)

    // The first frame decides when the entrance starts.
    Connections {
        target: banner.Window.window
        enabled: !banner.shown
        function onFrameSwapped() { banner.shown = true }
    }
    Component.onCompleted: {
        if (!banner.Window.window)
            banner.shown = true
    }

    Item {
        id: motion
        width: parent.width
        height: card.height
        opacity: banner.shown ? 1 : 0
        y: banner.shown ? 0 : -0.4 * card.height
        Behavior on y {
            NumberAnimation {
                duration: banner._duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
            }
        }
        Behavior on opacity {
            NumberAnimation { duration: banner._duration; easing.type: Easing.OutCubic }
        }

        // A soft shadow without an effect pass: two widening translucent outlines.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: -(index + 1) * 2
                y: -(index + 1) * 2 + 4
                width: card.width + (index + 1) * 4
                height: card.height + (index + 1) * 4
                radius: 14 + (index + 1) * 2
                color: "transparent"
                border.width: 2
                border.color: Qt.rgba(0, 0, 0, OrvexTheme.dark ? 0.10 - index * 0.03 : 0.05 - index * 0.015)
            }
        }

        Rectangle {
            id: card
            objectName: "app-update-card"
            width: parent.width
            height: content.implicitHeight + 32
            radius: 14
            color: OrvexTheme.colors.elevatedSurface
            border.width: 1
            border.color: OrvexTheme.colors.border

            Column {
                id: content
                x: 16
                y: 16
                width: card.width - 32
                spacing: 10

                Text {
                    objectName: "app-update-title"
                    readonly property var textStyle: OrvexTextStyles.style(14, Font.DemiBold)
                    width: parent.width
                    text: "发现新版本 " + banner.version
                    font: textStyle.font
                    color: OrvexTheme.palette.textPrimary
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "app-update-notes"
                    readonly property var textStyle: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.45)
                    visible: banner.notes.length > 0
                    width: parent.width
                    text: banner.notes
                    font: textStyle.font
                    lineHeightMode: Text.FixedHeight
                    lineHeight: textStyle.lineHeight
                    color: OrvexTheme.palette.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }

                // Downloading, verifying, installing: the bar and the status with "取消".
                Column {
                    visible: banner.working
                    width: parent.width
                    spacing: 8
                    OrvexProgressBar {
                        objectName: "app-update-progress"
                        width: parent.width
                        height: 4
                        value: banner.progressKnown ? banner.updater.progress : null
                        color: OrvexTheme.palette.accent
                        trackColor: OrvexTheme.palette.fill
                        semanticLabel: "更新进度"
                    }
                    Item {
                        width: parent.width
                        height: Math.max(statusLabel.implicitHeight, cancelAction.implicitHeight)
                        Text {
                            id: statusLabel
                            objectName: "app-update-status"
                            readonly property var textStyle: OrvexTextStyles.style(12, Font.Normal)
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - cancelAction.width - 8
                            text: banner.statusText
                            font: textStyle.font
                            color: OrvexTheme.palette.textSecondary
                            elide: Text.ElideRight
                        }
                        OrvexUpdateBannerAction {
                            id: cancelAction
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: "取消"
                            onTap: banner.working ? () => banner.updater.cancel() : null
                        }
                    }
                }

                Text {
                    objectName: "app-update-message"
                    readonly property var textStyle: OrvexTextStyles.style(12.5, Font.Normal)
                    visible: text.length > 0
                    width: parent.width
                    text: banner.detailText
                    font: textStyle.font
                    color: OrvexTheme.palette.textSecondary
                    wrapMode: Text.Wrap
                }

                Item {
                    visible: banner.actions.length > 0
                    width: parent.width
                    height: actionRow.implicitHeight
                    Row {
                        id: actionRow
                        anchors.right: parent.right
                        spacing: 8
                        Repeater {
                            model: banner.actions
                            OrvexUpdateBannerAction {
                                required property var modelData
                                label: modelData[0]
                                primary: modelData[1]
                                onTap: modelData[2]
                            }
                        }
                    }
                }
            }
        }
    }
}
