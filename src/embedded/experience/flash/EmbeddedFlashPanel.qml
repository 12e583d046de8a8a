import QtQuick
import OrvexDeck

// The "固件烧录" section: a three-step wizard (connect, firmware, flash) over the board
// workbench's flash controller. It keeps no state: every choice goes to the controller
// and every step is drawn from its state, which `flash` (EmbeddedFlashState) publishes
// at most once a frame.
WorkbenchPanel {
    id: panel

    // EmbeddedFlashState of the workbench's controller.
    property var flash: null
    property bool showDriverHint: false
    // (done) -> done(path) or done(null) when the user cancels.
    property var onPickLocalFirmware: null

    readonly property int step: flash ? flash.step : 0
    readonly property bool flashing: flash ? flash.flashing : false

    objectName: "embedded-flash-panel"
    title: "固件烧录"

    // ---- Shared pieces ------------------------------------------------------------

    component StepPill: OrvexTapTarget {
        id: pill
        property int number: 1
        property string label
        property bool active: false
        property bool done: false
        readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

        implicitHeight: 40
        borderRadius: 20
        semanticLabel: "步骤 " + number + "，" + label

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: pill.active ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.10)
                               : OrvexTheme.palette.surface
            border.width: pill.active ? 1.6 : 1
            border.color: pill.active ? OrvexTheme.palette.accent
                        : pill.done ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.45)
                        : OrvexTheme.palette.border
            Behavior on border.color { ColorAnimation { duration: pill._changeMs } }
            Behavior on color { ColorAnimation { duration: pill._changeMs } }

            Row {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                spacing: 8
                Rectangle {
                    width: 22
                    height: 22
                    radius: 11
                    anchors.verticalCenter: parent.verticalCenter
                    color: pill.active || pill.done ? OrvexTheme.palette.accent : OrvexTheme.palette.fill
                    Behavior on color { ColorAnimation { duration: pill._changeMs } }
                    Text {
                        visible: pill.done
                        anchors.centerIn: parent
                        font.family: OrvexIcons.family
                        font.pixelSize: 13
                        text: OrvexIcons.glyph(0xE06C)
                        color: OrvexTheme.palette.onAccent
                    }
                    Text {
                        visible: !pill.done
                        anchors.centerIn: parent
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        text: String(pill.number)
                        color: pill.active ? OrvexTheme.palette.onAccent : OrvexTheme.palette.textSecondary
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, pill.width - 62)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: pill.label
                    font.pixelSize: 14
                    font.weight: pill.active ? Font.DemiBold : Font.Normal
                    color: pill.active ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textSecondary
                }
            }
        }
    }

    component StepIntro: Row {
        id: intro
        property int icon: 0
        property string title
        property string body
        property string hint
        width: parent ? parent.width : 0
        spacing: 14
        Rectangle {
            width: 44
            height: 44
            radius: 11
            color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.12)
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 20
                text: OrvexIcons.glyph(intro.icon)
                color: OrvexTheme.palette.accent
            }
        }
        Column {
            width: intro.width - 58
            spacing: 4
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: intro.title
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: intro.body
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            Text {
                objectName: "embedded-step-hint"
                width: parent.width
                wrapMode: Text.Wrap
                visible: text.length > 0
                text: intro.hint
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
            }
        }
    }

    component StepFooter: Item {
        id: footer
        property string backLabel
        property var onBack: null
        property string nextLabel
        property bool nextEnabled: false
        property var onNext: null
        property string nextKey: "embedded-step-next"
        property int nextIcon: 0xE049
        property bool busy: false
        width: parent ? parent.width : 0
        height: 46
        OrvexWizardNavButton {
            objectName: "embedded-step-back"
            visible: footer.backLabel.length > 0
            forward: false
            anchors.left: parent.left
            label: footer.backLabel
            icon: 0xE048
            onPressed: footer.onBack
        }
        OrvexWizardNavButton {
            objectName: footer.nextKey
            anchors.right: parent.right
            label: footer.nextLabel
            icon: footer.nextIcon
            busy: footer.busy
            onPressed: footer.nextEnabled ? footer.onNext : null
        }
    }

    // A text link: an accent label that reacts like a control.
    component TextLink: OrvexTapTarget {
        id: link
        property string label
        implicitWidth: linkText.implicitWidth + 8
        implicitHeight: linkText.implicitHeight + 8
        semanticLabel: label
        Text {
            id: linkText
            anchors.centerIn: parent
            text: link.label
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.accent
        }
    }

    // ---- Frame --------------------------------------------------------------------

    Item {
        anchors.fill: parent

        Row {
            id: stepper
            objectName: "embedded-flash-stepper"
            readonly property var labels: ["连接设备", "选择固件", "开始烧录"]
            readonly property real pillWidth: Math.floor((Math.min(640, parent.width) - 2 * 40) / 3)
            anchors.horizontalCenter: parent.horizontalCenter
            height: 40

            Repeater {
                model: 3
                delegate: Row {
                    required property int index
                    StepPill {
                        objectName: "embedded-step-pill-" + (index + 1)
                        width: stepper.pillWidth
                        height: 40
                        number: index + 1
                        label: stepper.labels[index]
                        active: index === panel.step
                        done: index < panel.step
                        onTap: index < panel.step && !panel.flashing ? () => panel.flash.goToStep(index) : null
                    }
                    OrvexStepConnector {
                        visible: index < 2
                        anchors.verticalCenter: parent.verticalCenter
                        trackWidth: 32
                        active: index < panel.step
                    }
                }
            }
        }

        OrvexFadePageSwitcher {
            id: pages
            objectName: "embedded-flash-pages"
            y: stepper.height + 22
            width: parent.width
            height: Math.max(0, parent.height - y)
            duration: 0
            maintainState: false
            fit: OrvexFadeIndexedStack.Expand
            pageKey: panel.step
            page: panel.step === 0 ? connectStep : panel.step === 1 ? firmwareStep : flashStep
        }
    }

    // ---- Step 1: connect ----------------------------------------------------------

    Component {
        id: connectStep
        Item {
            id: connect
            objectName: "embedded-connect-step"
            readonly property var intro: panel.flash ? panel.flash.connectIntro(panel.showDriverHint) : ({ body: "", hint: "" })
            readonly property var ports: panel.flash ? panel.flash.ports : []

            StepIntro {
                id: connectIntro
                objectName: "embedded-step-intro-connect"
                icon: 0xE356
                title: "连接 " + (panel.flash ? panel.flash.productTitle : "")
                body: connect.intro.body
                hint: connect.intro.hint
            }
            WorkbenchSectionHeader {
                id: portsHeader
                objectName: "embedded-ports-header"
                y: connectIntro.height + 20
                width: parent.width
                title: "串口设备"
                actionLabel: panel.flash && panel.flash.scanning ? "" : "刷新"
                onAction: panel.flash && panel.flash.scanning ? null : () => panel.flash.refreshPorts()
            }
            Item {
                id: portArea
                y: portsHeader.y + portsHeader.height + 10
                width: parent.width
                height: Math.max(0, connectFooter.y - y - 14)

                Text {
                    objectName: "embedded-port-error"
                    visible: panel.flash !== null && panel.flash.hasPortError
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.flash ? panel.flash.portError : ""
                    font.pixelSize: 13
                    color: OrvexTheme.palette.danger
                }
                Column {
                    objectName: "embedded-port-empty"
                    visible: panel.flash !== null && !panel.flash.hasPortError && connect.ports.length === 0
                    anchors.centerIn: parent
                    spacing: 10
                    OrvexSpinner {
                        objectName: "embedded-port-scanning"
                        visible: panel.flash !== null && panel.flash.scanning
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 24
                    }
                    Text {
                        visible: panel.flash !== null && !panel.flash.scanning
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: OrvexIcons.family
                        font.pixelSize: 30
                        text: OrvexIcons.glyph(0xE4E3)
                        color: OrvexTheme.palette.textTertiary
                    }
                    Text {
                        objectName: "embedded-port-empty-text"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: panel.flash && panel.flash.scanning ? "正在扫描串口…" : "未发现串口设备"
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                    }
                }
                Flickable {
                    visible: panel.flash !== null && !panel.flash.hasPortError && connect.ports.length > 0
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: portList.height
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    WorkbenchGroupedList {
                        id: portList
                        objectName: "embedded-port-list"
                        width: parent.width
                        Repeater {
                            model: connect.ports
                            delegate: WorkbenchListRow {
                                id: portRow
                                required property var modelData
                                objectName: "embedded-port-" + modelData.name
                                width: portList.width
                                icon: 0xE356
                                title: modelData.name
                                subtitle: modelData.subtitle
                                selected: modelData.selected
                                onTap: () => panel.flash.selectPort(modelData.name)
                                trailing: Component {
                                    Row {
                                        spacing: 8
                                        ProductStatusPill {
                                            objectName: "embedded-port-recommended"
                                            visible: portRow.modelData.likely
                                            anchors.verticalCenter: parent.verticalCenter
                                            label: "推荐"
                                            foreground: OrvexTheme.palette.accent
                                            background: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.10)
                                            borderColor: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.35)
                                        }
                                        Text {
                                            objectName: "embedded-port-selected"
                                            visible: portRow.modelData.selected
                                            anchors.verticalCenter: parent.verticalCenter
                                            font.family: OrvexIcons.family
                                            font.pixelSize: 18
                                            text: OrvexIcons.glyph(0xE226)
                                            color: OrvexTheme.palette.accent
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            StepFooter {
                id: connectFooter
                y: parent.height - height
                nextLabel: "下一步"
                nextEnabled: panel.flash !== null && panel.flash.canAdvance
                onNext: () => panel.flash.nextStep()
            }
        }
    }

    // ---- Step 2: firmware ---------------------------------------------------------

    Component {
        id: firmwareStep
        Item {
            id: firmware
            objectName: "embedded-firmware-step"
            readonly property var targets: panel.flash ? panel.flash.targets : []
            readonly property bool provided: panel.flash !== null && panel.flash.hasProvidedFirmware
            readonly property bool local: !provided && panel.flash !== null && panel.flash.hasLocalFirmware

            function pickLocal() {
                if (typeof panel.onPickLocalFirmware !== "function")
                    return
                panel.onPickLocalFirmware(path => {
                    if (path && panel.flash)
                        panel.flash.useLocalFirmware(path)
                })
            }

            StepIntro {
                id: firmwareIntro
                objectName: "embedded-step-intro-firmware"
                icon: 0xE0A9
                title: "选择固件"
                body: panel.flash ? panel.flash.firmwareStepBody : ""
                hint: panel.flash ? panel.flash.firmwareStepHint : ""
            }
            Column {
                id: targetBlock
                y: firmwareIntro.height + 20
                width: parent.width
                spacing: 10
                visible: firmware.targets.length >= 2
                height: visible ? implicitHeight : 0
                WorkbenchSectionHeader {
                    width: parent.width
                    title: "烧录目标"
                }
                Flickable {
                    objectName: "embedded-target-scroll"
                    width: parent.width
                    height: targetSlider.height
                    contentWidth: targetSlider.width
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    WorkbenchSegmentedSlider {
                        id: targetSlider
                        objectName: "embedded-target-selector"
                        segments: firmware.targets
                        segmentWidth: panel.flash ? panel.flash.targetSegmentWidth(targetBlock.width) : 116
                        selectedIndex: panel.flash ? panel.flash.selectedTargetIndex : -1
                        onChanged: index => panel.flash.selectTarget(index)
                    }
                }
            }
            WorkbenchSectionHeader {
                id: sourceHeader
                objectName: "embedded-firmware-source"
                y: targetBlock.y + targetBlock.height + (targetBlock.visible ? 16 : 0)
                width: parent.width
                title: panel.flash ? panel.flash.sourceHeader : ""
            }
            Flickable {
                y: sourceHeader.y + sourceHeader.height + 10
                width: parent.width
                height: Math.max(0, firmwareFooter.y - y - 14)
                contentWidth: width
                contentHeight: sourceColumn.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: sourceColumn
                    width: parent.width
                    spacing: 14

                    // Provided firmware.
                    EmbeddedFirmwareGallery {
                        visible: firmware.provided
                        width: parent.width
                        items: firmware.provided ? [{
                            id: "provided",
                            key: "embedded-provided-firmware-row",
                            icon: 0xE3E4,
                            badge: "创意工坊",
                            caption: panel.flash.providedFirmware.chipLabel,
                            title: panel.flash.providedFirmware.label,
                            subtitle: panel.flash.providedFirmware.sourceLabel,
                            selected: true,
                            onTap: null,
                            semanticLabel: panel.flash.providedFirmware.semanticLabel,
                        }] : []
                    }
                    TextLink {
                        objectName: "embedded-provided-firmware-clear"
                        visible: firmware.provided
                        label: "改用产品固件列表"
                        onTap: () => panel.flash.clearProvidedFirmware()
                    }

                    // Local image file.
                    EmbeddedFirmwareGallery {
                        visible: firmware.local
                        width: parent.width
                        items: firmware.local ? [{
                            id: "local",
                            key: "embedded-local-firmware-row",
                            icon: 0xE0C0,
                            badge: "本地文件",
                            caption: panel.flash.localFirmware.chipLabel,
                            title: panel.flash.localFirmware.name,
                            subtitle: panel.flash.localFirmware.path,
                            selected: true,
                            onTap: null,
                            semanticLabel: panel.flash.localFirmware.semanticLabel,
                        }] : []
                    }
                    WorkbenchSectionHeader {
                        visible: firmware.local
                        width: parent.width
                        title: "芯片型号"
                    }
                    OrvexSelect {
                        objectName: "embedded-local-chip"
                        visible: firmware.local
                        width: 260
                        value: firmware.local ? panel.flash.localFirmware.chipIndex : null
                        entries: panel.flash ? panel.flash.chipEntries : []
                        onChanged: value => panel.flash.setLocalChip(value)
                    }
                    Row {
                        visible: firmware.local
                        spacing: 14
                        OrvexPlainTextEditingController {
                            id: offsetText
                        }
                        OrvexTextField {
                            objectName: "embedded-local-offset"
                            width: 180
                            controller: offsetText
                            label: "烧录偏移"
                            hintText: "0x0"
                            onChanged: text => panel.flash.setLocalOffsetText(text)
                        }
                        Text {
                            objectName: "embedded-local-offset-current"
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 12
                            text: firmware.local ? panel.flash.localFirmware.offsetText : ""
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textSecondary
                        }
                    }
                    TextLink {
                        objectName: "embedded-local-firmware-clear"
                        visible: firmware.local
                        label: "返回产品固件列表"
                        onTap: () => panel.flash.clearLocalFirmware()
                    }

                    // Catalog firmwares of the selected target.
                    EmbeddedFirmwareGallery {
                        objectName: "embedded-firmware-gallery"
                        visible: !firmware.provided && !firmware.local && panel.flash !== null && panel.flash.hasTarget
                        width: parent.width
                        items: !firmware.provided && !firmware.local && panel.flash !== null && panel.flash.hasTarget
                               ? panel.flash.firmwareCards.map(card => Object.assign({}, card, {
                            key: "embedded-firmware-" + card.id,
                            onTap: () => panel.flash.selectFirmware(card.id),
                        })) : []
                    }
                    Text {
                        objectName: "embedded-no-firmware-notice"
                        visible: text.length > 0
                        width: parent.width
                        text: panel.flash ? panel.flash.noFirmwareNotice : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                    }
                    TextLink {
                        objectName: "embedded-local-firmware-link"
                        visible: !firmware.provided && !firmware.local
                        label: "使用本地固件文件…"
                        semanticLabel: "使用本地固件文件"
                        onTap: () => firmware.pickLocal()
                    }
                }
            }
            StepFooter {
                id: firmwareFooter
                y: parent.height - height
                backLabel: "上一步"
                onBack: () => panel.flash.previousStep()
                nextLabel: "下一步"
                nextEnabled: panel.flash !== null && panel.flash.canAdvance
                onNext: () => panel.flash.nextStep()
            }
        }
    }

    // ---- Step 3: flash ------------------------------------------------------------

    Component {
        id: flashStep
        Item {
            id: flashPage
            objectName: "embedded-flash-step"
            readonly property bool hasStage: panel.flash !== null && panel.flash.hasStage
            readonly property int stage: panel.flash ? panel.flash.stage : EmbeddedFlashState.NoStage
            readonly property var speeds: [
                { label: "稳定 115200", icon: 0xE1FF, rate: 115200 },
                { label: "标准 460800", icon: 0xE345, rate: 460800 },
                { label: "极速 921600", icon: 0xE1B4, rate: 921600 },
            ]

            StepIntro {
                id: flashIntro
                objectName: "embedded-step-intro-flash"
                icon: 0xE1B4
                title: "开始烧录"
                body: "核对下方的串口、固件与芯片信息，确认无误后点击“开始烧录”。"
                hint: "烧录通常需要十几秒到一分钟，期间请保持设备连接与供电。"
            }
            // When a run ends its result (the pill and its texts) is scrolled into view:
            // below the guided steps it would sit under the fold on a small window, and
            // only the button turning back would show that anything happened.
            Connections {
                target: panel
                // Later in this turn: the stage and the result rows follow the same
                // change and may not have taken it yet.
                function onFlashingChanged() {
                    if (!panel.flashing)
                        Qt.callLater(flashPage.revealResult)
                }
            }
            function revealResult() {
                const result = flashPage.stage === EmbeddedFlashState.Completed ? successBlock
                             : flashPage.stage === EmbeddedFlashState.Failed ? failureBlock : null
                if (!result || !result.visible)
                    return
                // Its place is read now: the columns settle their layout first.
                result.forceLayout()
                progressBlock.forceLayout()
                flashColumn.forceLayout()
                const top = result.mapToItem(flashColumn, 0, 0).y
                const bottom = top + result.height
                const room = flashScroll.height
                if (top >= flashScroll.contentY && bottom <= flashScroll.contentY + room)
                    return
                // The whole result when it fits, else its head; never past the end.
                const last = Math.max(0, flashScroll.contentHeight - room)
                const target = Math.max(0, Math.min(last, Math.min(top - 12, bottom + 12 - room)))
                revealMotion.stop()
                revealMotion.to = target
                if (revealMotion.duration > 0)
                    revealMotion.start()
                else
                    flashScroll.contentY = target
            }
            NumberAnimation {
                id: revealMotion
                target: flashScroll
                property: "contentY"
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(260)
                easing.type: Easing.OutCubic
            }

            Flickable {
                id: flashScroll
                objectName: "embedded-flash-scroll"
                y: flashIntro.height + 20
                width: parent.width
                height: Math.max(0, flashFooter.y - y - 14)
                contentWidth: width
                contentHeight: flashColumn.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: flashColumn
                    width: parent.width
                    spacing: 14

                    WorkbenchSectionHeader {
                        width: parent.width
                        title: "烧录速度"
                    }
                    Row {
                        visible: panel.flash !== null && panel.flash.espChip
                        spacing: 14
                        WorkbenchSegmentedSlider {
                            objectName: "embedded-speed-selector"
                            segments: flashPage.speeds
                            segmentWidth: 138
                            selectedIndex: panel.flash ? panel.flash.speedIndex : -1
                            onChanged: panel.flashing ? null : index => panel.flash.setTransferBaudRate(flashPage.speeds[index].rate)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(120, flashColumn.width - 3 * 138 - 30)
                            wrapMode: Text.Wrap
                            text: "极速档在部分数据线或主板上可能不稳，失败请降档重试。"
                            font.pixelSize: 12
                            color: OrvexTheme.palette.textTertiary
                        }
                    }
                    Row {
                        objectName: "embedded-fixed-baud"
                        visible: panel.flash !== null && !panel.flash.espChip
                        spacing: 8
                        Text {
                            font.family: OrvexIcons.family
                            font.pixelSize: 16
                            text: OrvexIcons.glyph(0xE10B)
                            color: OrvexTheme.palette.textSecondary
                        }
                        Text {
                            objectName: "embedded-fixed-baud-text"
                            width: flashColumn.width - 30
                            wrapMode: Text.Wrap
                            text: panel.flash ? panel.flash.fixedBaudText : ""
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textSecondary
                        }
                    }

                    ProductExperiencePanel {
                        objectName: "embedded-flash-summary"
                        width: parent.width
                        padding: 16
                        Column {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: panel.flash ? panel.flash.summaryRows : []
                                delegate: Row {
                                    required property var modelData
                                    objectName: "embedded-summary-" + modelData.label
                                    width: parent.width
                                    Text {
                                        width: 72
                                        text: modelData.label
                                        font.pixelSize: 13
                                        color: OrvexTheme.palette.textTertiary
                                    }
                                    Text {
                                        width: parent.width - 72
                                        wrapMode: Text.Wrap
                                        text: modelData.value
                                        font.pixelSize: 13
                                        color: OrvexTheme.palette.textPrimary
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        objectName: panel.flash && panel.flash.preflight ? panel.flash.preflight.key : "embedded-flash-preflight"
                        visible: (!flashPage.hasStage || panel.flashing) && panel.flash !== null && !!panel.flash.preflight
                        width: parent.width
                        spacing: 8
                        Text {
                            font.family: OrvexIcons.family
                            font.pixelSize: 16
                            text: OrvexIcons.glyph(0xE1FF)
                            color: OrvexTheme.palette.accent
                        }
                        Text {
                            width: parent.width - 26
                            wrapMode: Text.Wrap
                            text: panel.flash && panel.flash.preflight ? panel.flash.preflight.text : ""
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textSecondary
                        }
                    }
                    Row {
                        objectName: "embedded-flash-warning"
                        visible: !flashPage.hasStage || panel.flashing
                        width: parent.width
                        spacing: 8
                        Text {
                            font.family: OrvexIcons.family
                            font.pixelSize: 16
                            text: OrvexIcons.glyph(0xE193)
                            color: OrvexTheme.palette.warning
                        }
                        Text {
                            width: parent.width - 26
                            wrapMode: Text.Wrap
                            text: panel.flash ? panel.flash.warningText : ""
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textSecondary
                        }
                    }

                    Column {
                        id: progressBlock
                        objectName: "embedded-flash-progress-block"
                        visible: flashPage.hasStage
                        width: parent.width
                        spacing: 14
                        ProductGuidedSequence {
                            objectName: "embedded-flash-guided"
                            width: parent.width
                            steps: panel.flash ? panel.flash.guidedSteps : []
                        }
                        OrvexProgressBar {
                            objectName: "embedded-flash-progress"
                            width: parent.width
                            height: 6
                            semanticLabel: "烧录进度"
                            value: panel.flash ? panel.flash.progress : 0
                            color: flashPage.stage === EmbeddedFlashState.Failed ? OrvexTheme.palette.danger : OrvexTheme.palette.accent
                        }
                        Column {
                            id: successBlock
                            objectName: "embedded-flash-success"
                            visible: flashPage.stage === EmbeddedFlashState.Completed
                            width: parent.width
                            spacing: 8
                            ProductStatusPill {
                                label: "烧录完成"
                                foreground: OrvexTheme.palette.success
                                background: OrvexTheme.palette.successBackground
                                borderColor: OrvexTheme.palette.successBorder
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: panel.flash ? panel.flash.successText : ""
                                font.pixelSize: 13
                                color: OrvexTheme.palette.textSecondary
                            }
                        }
                        Column {
                            id: failureBlock
                            objectName: "embedded-flash-failure"
                            visible: flashPage.stage === EmbeddedFlashState.Failed
                            width: parent.width
                            spacing: 8
                            ProductStatusPill {
                                label: "烧录失败"
                                foreground: OrvexTheme.palette.danger
                                background: OrvexTheme.palette.dangerBackground
                                borderColor: OrvexTheme.palette.dangerBorder
                            }
                            Text {
                                objectName: "embedded-flash-failure-text"
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: panel.flash && panel.flash.failureText.length > 0 ? panel.flash.failureText : "未知错误"
                                font.pixelSize: 13
                                color: OrvexTheme.palette.danger
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: panel.flash ? panel.flash.troubleshootingText : ""
                                font.pixelSize: 12
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                        ProductLogPanel {
                            objectName: "embedded-flash-log"
                            width: parent.width
                            lines: panel.flash ? panel.flash.logs : []
                        }
                    }
                }
            }
            StepFooter {
                id: flashFooter
                y: parent.height - height
                backLabel: "上一步"
                onBack: panel.flashing ? null : () => panel.flash.previousStep()
                nextLabel: panel.flash ? panel.flash.primaryLabel : "开始烧录"
                nextKey: "embedded-flash-start"
                nextIcon: 0xE1B4
                nextEnabled: !panel.flashing
                busy: panel.flashing
                onNext: () => panel.flash.startFlash()
            }
        }
    }
}
