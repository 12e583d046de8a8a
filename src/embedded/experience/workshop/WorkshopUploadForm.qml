import QtQuick
import OrvexDeck

// The form that publishes a firmware: file, name, description, chip, products,
// pictures with the list cover, offset and erase; every control rests while publishing.
Flickable {
    id: form

    property var panel: null
    // done(path) / done([paths]), or done(null) when cancelled.
    property var onPickFirmwareFile: null
    property var onPickImageFiles: null

    readonly property alias controller: controller
    readonly property bool idle: !controller.publishing

    objectName: "workshop-upload-form"
    clip: true
    contentWidth: width
    contentHeight: column.height + 24
    boundsBehavior: Flickable.StopAtBounds

    WorkshopUploadFormController {
        id: controller
        panel: form.panel
    }
    OrvexPlainTextEditingController {
        id: nameText
        text: controller.nameText
        onTextChanged: controller.nameText = text
    }
    OrvexPlainTextEditingController {
        id: descriptionText
        onTextChanged: controller.descriptionText = text
    }
    OrvexPlainTextEditingController {
        id: offsetText
        onTextChanged: controller.offsetText = text
    }

    function pickFile() {
        if (typeof onPickFirmwareFile === "function")
            onPickFirmwareFile(path => { if (path) controller.filePicked(path) })
    }
    function pickImages() {
        if (typeof onPickImageFiles === "function")
            onPickImageFiles(paths => { if (paths && paths.length > 0) controller.imagesPicked(paths) })
    }
    function editCover(path) {
        const start = controller.cropStartFor(path)
        OrvexModalHost.showOrvexDialog(cropDialog, { properties: { form: controller, imagePath: path, focusX: start.focusX,
                                                                   focusY: start.focusY, zoom: start.zoom } })
            .whenFinished(choice => {
                if (choice)
                    controller.coverFramed(path, choice.focusX, choice.focusY, choice.zoom)
            })
    }

    Component {
        id: cropDialog
        WorkshopCoverCropDialog {}
    }

    Column {
        id: column
        width: form.width
        spacing: 14

        WorkbenchSectionHeader { width: parent.width; title: "发布固件" }
        WorkbenchGroupedList {
            width: parent.width
            WorkbenchListRow {
                objectName: "workshop-upload-pick"
                width: parent.width
                icon: controller.payloadPath === "" ? 0xE19E : 0xE0C0
                title: controller.fileTitle
                subtitle: controller.payloadPath
                onTap: form.idle ? () => form.pickFile() : null
            }
        }
        OrvexTextField {
            objectName: "workshop-upload-name"
            inputKey: "workshop-upload-name-input"
            width: Math.min(360, parent.width)
            label: "固件名称"
            hintText: "例如：Kobrin 舞蹈动作包"
            controller: nameText
            enabled: form.idle
        }
        OrvexTextField {
            objectName: "workshop-upload-description"
            inputKey: "workshop-upload-description-input"
            width: Math.min(480, parent.width)
            label: "固件描述（可选）"
            hintText: "固件的功能、适用产品、注意事项…"
            minLines: 2
            maxLines: 3
            controller: descriptionText
            enabled: form.idle
        }
        WorkbenchSectionHeader { width: parent.width; title: "芯片型号" }
        OrvexSelect {
            objectName: "workshop-upload-chip"
            width: 260
            value: controller.chipId
            entries: controller.chipEntries.map(entry => ({ label: entry.label, value: entry.value,
                                                            selected: entry.value === controller.chipId }))
            onChanged: form.idle ? value => controller.chooseChip(controller.chipEntries.findIndex(entry => entry.value === value)) : null
        }
        WorkbenchSectionHeader { width: parent.width; title: "适用产品" }
        Flow {
            width: parent.width
            spacing: 8
            visible: controller.compatibleProducts.length > 0
            Repeater {
                model: controller.compatibleProducts
                delegate: OrvexTapTarget {
                    required property var modelData
                    objectName: "workshop-upload-product-" + modelData.id
                    selected: modelData.selected
                    width: chipLabel.implicitWidth + 24
                    height: 30
                    borderRadius: 15
                    semanticLabel: modelData.title
                    onTap: form.idle ? () => controller.setProductSelected(modelData.id, !modelData.selected) : null
                    Rectangle {
                        anchors.fill: parent
                        radius: 15
                        color: modelData.selected ? OrvexTheme.palette.accentSoft : OrvexTheme.palette.fill
                        border.color: modelData.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.border
                        Text {
                            id: chipLabel
                            anchors.centerIn: parent
                            font.pixelSize: 12
                            text: modelData.title
                            color: modelData.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
                        }
                    }
                }
            }
        }
        Text {
            objectName: "workshop-upload-no-products"
            visible: controller.compatibleProducts.length === 0
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 12
            text: "目录中暂无该芯片的产品，将以未标注适用产品的方式发布。"
            color: OrvexTheme.palette.textTertiary
        }
        WorkbenchSectionHeader { width: parent.width; title: "展示图" }
        Text {
            font.pixelSize: 12
            text: "1–6 张，第一张自动生成 4:3 列表封面，可再调整。"
            color: OrvexTheme.palette.textTertiary
        }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: controller.imagePaths
                delegate: Rectangle {
                    id: thumb
                    required property string modelData
                    readonly property bool isCover: modelData === controller.coverPath
                    objectName: "workshop-upload-image-" + modelData
                    width: 96
                    height: 72
                    radius: 10
                    color: OrvexTheme.palette.fill
                    border.width: isCover ? 1.6 : 1
                    border.color: isCover ? OrvexTheme.palette.accent : OrvexTheme.palette.border
                    clip: true
                    Image {
                        anchors.fill: parent
                        anchors.margins: 2
                        source: "file://" + modelData
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 192
                        asynchronous: true
                    }
                    OrvexTapTarget {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 4
                        width: coverLabel.implicitWidth + 10
                        height: 20
                        semanticLabel: "调整封面"
                        onTap: form.idle ? () => form.editCover(modelData) : null
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: Qt.rgba(0, 0, 0, 0.6)
                            Text {
                                id: coverLabel
                                anchors.centerIn: parent
                                font.pixelSize: 10
                                text: thumb.isCover ? "调整封面" : "设为封面"
                                color: "white"
                            }
                        }
                    }
                    OrvexIconButton {
                        anchors.right: parent.right
                        anchors.top: parent.top
                        size: 22
                        iconSize: 12
                        icon: 0xE1B2
                        tooltip: "移除"
                        onPressed: form.idle ? () => controller.removeImage(modelData) : null
                    }
                }
            }
            OrvexTapTarget {
                objectName: "workshop-upload-add-image"
                visible: controller.canAddImage
                width: 96
                height: 72
                borderRadius: 10
                semanticLabel: "添加展示图"
                onTap: form.idle ? () => form.pickImages() : null
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "transparent"
                    border.color: OrvexTheme.palette.border
                    Text {
                        anchors.centerIn: parent
                        font.family: OrvexIcons.family
                        font.pixelSize: 22
                        text: OrvexIcons.glyph(0xE1F7)
                        color: OrvexTheme.palette.textTertiary
                    }
                }
            }
        }
        Row {
            visible: controller.hasCover || controller.coverGenerating
            spacing: 12
            Rectangle {
                width: 148
                height: 111
                radius: 10
                color: OrvexTheme.palette.fill
                clip: true
                OrvexSpinner { anchors.centerIn: parent; visible: controller.coverGenerating }
                WorkshopCoverImageItem {
                    objectName: "workshop-upload-cover-preview"
                    anchors.fill: parent
                    visible: !controller.coverGenerating
                    bytes: controller.coverBytes
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 12
                text: "列表封面"
                color: OrvexTheme.palette.textSecondary
            }
        }
        Row {
            spacing: 16
            OrvexTextField {
                objectName: "workshop-upload-offset"
                inputKey: "workshop-upload-offset-input"
                width: 180
                label: "烧录偏移"
                hintText: "0x0"
                controller: offsetText
                enabled: form.idle
            }
            Row {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 13
                    text: "烧录前整片擦除"
                    color: OrvexTheme.palette.textPrimary
                }
                WorkbenchToggle {
                    objectName: "workshop-upload-erase"
                    value: controller.erase
                    onChanged: form.idle ? value => controller.erase = value : null
                }
            }
        }
        Text {
            objectName: "workshop-upload-error"
            visible: controller.errorText !== ""
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 13
            text: controller.errorText
            color: OrvexTheme.palette.danger
        }
        Row {
            spacing: 10
            WorkbenchPillButton {
                objectName: "workshop-upload-submit"
                label: "发布"
                icon: 0xE19E
                busy: controller.publishing
                onPressed: () => controller.publish()
            }
            WorkbenchPillButton {
                objectName: "workshop-upload-cancel"
                label: "取消"
                variant: WorkbenchPillVariant.Neutral
                onPressed: form.idle ? () => controller.cancel() : null
            }
        }
    }
}
