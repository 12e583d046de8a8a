import QtQuick
import OrvexDeck

// A chooser's product card turning into the experience's sidebar card while it flies:
// at `progress` 0 it looks like the chooser card (picture above the title, or the
// picture over the whole card when `selection.imageFillsCard`), at 1 like the sidebar's
// device card. `aspect` is the picture's width/height once known (0: not known).
Item {
    id: morph

    property var selection: null
    property real progress: 0
    property real aspect: 0

    readonly property real a: Math.max(0, Math.min(1, progress))
    readonly property var _presentation: selection && selection.presentation ? selection.presentation : ({})
    readonly property bool _fullBleed: selection !== null && selection.imageFillsCard === true
    readonly property bool _endCovers: _presentation.imageFit === DeviceProductImageFit.Cover
    readonly property real _startTitleSize: selection && selection.titleSize ? selection.titleSize : 16
    readonly property string _subtitle: selection && selection.subtitle ? String(selection.subtitle) : ""
    readonly property var _colors: OrvexTheme.colors
    // Titles are sized in fractional logical pixels; font.pixelSize takes whole ones only.
    readonly property real _pointsPerPixel: OrvexTextStyles.style(100, Font.Normal).font.pointSize / 100

    function _lerp(x, y, t) { return x + (y - x) * t }
    function _mix(c, d, t) {
        return Qt.rgba(_lerp(c.r, d.r, t), _lerp(c.g, d.g, t), _lerp(c.b, d.b, t), _lerp(c.a, d.a, t))
    }
    function _lerpRect(r, s, t) {
        return Qt.rect(_lerp(r.x, s.x, t), _lerp(r.y, s.y, t), _lerp(r.width, s.width, t), _lerp(r.height, s.height, t))
    }
    // A rectangle centred on `r` with the picture's aspect: inside it (contain) or
    // covering it (cover).
    function fitRect(r, cover, ratio) {
        const own = r.width / Math.max(1, r.height)
        const fullHeight = cover ? ratio >= own : ratio < own
        const w = fullHeight ? r.height * ratio : r.width
        const h = fullHeight ? r.height : r.width / ratio
        return Qt.rect(r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h)
    }

    readonly property real _titleHeight: startTitle.implicitHeight
    readonly property real _subtitleHeight: _subtitle.length > 0 ? subtitleMeasure.implicitHeight + 2 : 0
    readonly property rect _startPicture: _fullBleed ? Qt.rect(0, 0, width, height)
        : Qt.rect(14, 14, Math.max(0, width - 28), Math.max(0, height - (_titleHeight + _subtitleHeight + 14) - 28))
    readonly property rect _endPicture: _endCovers ? Qt.rect(0, 0, width, height)
        : Qt.rect(16, 16, Math.max(0, width - 32), 96)
    readonly property rect _picture: aspect > 0
        ? _lerpRect(fitRect(_startPicture, _fullBleed, aspect), fitRect(_endPicture, _endCovers, aspect), a)
        : _lerpRect(_startPicture, _endPicture, a)

    objectName: "experience-product-card-flight"

    Text { id: startTitle; visible: false; text: "Ag"; font.pointSize: morph._startTitleSize * morph._pointsPerPixel; font.weight: Font.DemiBold }
    Text { id: endTitle; visible: false; text: "Ag"; font.pointSize: 15.5 * morph._pointsPerPixel; font.weight: Font.DemiBold }
    Text { id: subtitleMeasure; visible: false; text: "Ag"; font.pixelSize: 12; font.weight: Font.Medium }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2 * morph.a
        anchors.bottomMargin: -2 * morph.a
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.045 * morph.a)
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: morph._mix(morph._fullBleed ? morph._colors.surface : OrvexTheme.palette.surface, morph._colors.surface, morph.a)
        border.width: 1
        border.color: morph._mix(OrvexTheme.palette.border, morph._colors.border, morph.a)
        clip: true

        ProductImage {
            id: picture
            x: morph._picture.x
            y: morph._picture.y
            width: morph._picture.width
            height: morph._picture.height
            source: morph._presentation.imageAsset || ""
            // A known aspect sizes the rectangle to the picture, so filling it distorts nothing.
            fit: morph.aspect > 0 ? DeviceProductImageFit.Cover : DeviceProductImageFit.Contain
        }
        Rectangle {
            anchors.fill: parent
            visible: morph._fullBleed
            color: "#52000000"
            opacity: morph._endCovers ? 1 : Math.max(0, 1 - 3 * morph.a)
        }
        Text {
            id: title
            readonly property real startTop: morph.height - (morph._fullBleed ? 20 : morph._subtitleHeight + 14) - morph._titleHeight
            readonly property real endTop: morph._endCovers ? morph.height - 14 - endTitle.implicitHeight : 124
            x: morph._lerp(morph._fullBleed ? 20 : 16, 16, morph.a)
            y: morph._lerp(startTop, endTop, morph.a)
            width: Math.max(0, morph.width - 2 * x)
            text: morph.selection && morph._presentation.displayName ? morph._presentation.displayName : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: morph._lerp(morph._startTitleSize, 15.5, morph.a) * morph._pointsPerPixel
            font.weight: Font.DemiBold
            color: morph._mix(morph._fullBleed ? Qt.rgba(1, 1, 1, 1) : OrvexTheme.palette.textPrimary,
                              morph._endCovers ? Qt.rgba(1, 1, 1, 1) : morph._colors.textPrimary, morph.a)
        }
        Text {
            visible: morph._subtitle.length > 0
            x: title.x
            y: title.y + title.implicitHeight + 2
            width: Math.max(0, morph.width - x - 16)
            text: morph._subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.weight: Font.Medium
            color: OrvexTheme.palette.textTertiary
            opacity: Math.max(0, 1 - 4 * morph.a)
        }
    }
}
