import QtQuick
import OrvexDeck

// Frosted glass: draws, inside this item's rounded box, what `source` draws beneath the
// box, blurred with a Gaussian of `sigma` in both directions. `source` is the item that
// lies behind the box and must not hold it (the blur would sample itself).
//
// The blur is computed at a fraction of the resolution: a Gaussian of sigma 18 leaves no
// detail finer than a few pixels, so the backdrop is captured and blurred with about four
// texels per sigma, and only the final rounded composite is drawn at full resolution.
// Near the source's edges the blur repeats the edge pixels rather than fading to nothing.
//
// The box's place in the source is taken from its own position and that of its parent;
// items placed deeper in moving ancestors should not use it.
Item {
    id: blur

    property Item source: null
    property real sigma: 18
    property real cornerRadius: 0
    // Anything else that moves the box within the source (an ancestor's transition, say):
    // when it changes, the blur is placed again.
    property var follows: null
    // What lies beneath the source (the window's colour): the blurred backdrop is drawn
    // over it, so that inside the box the blur replaces what is behind.
    property color baseColor: Window.window ? Window.window.color : "transparent"

    readonly property bool active: source !== null && visible && width > 0 && height > 0 && sigma > 0
    // Item pixels per texel of the blurred textures.
    readonly property real downscale: Math.max(1, Math.floor(sigma / 4))
    readonly property real reach: Math.ceil(3 * sigma)
    // The part of the source read: the box widened by the blur's reach, kept within the
    // source (in the source's coordinates).
    readonly property rect region: {
        if (!active)
            return Qt.rect(0, 0, 0, 0)
        // The bindings below follow these; mapToItem alone is not tracked.
        const track = [x, y, width, height, parent ? parent.x : 0, parent ? parent.y : 0,
                       source.width, source.height, follows]
        const origin = mapToItem(source, 0, 0)
        const left = Math.max(0, Math.floor(origin.x - reach))
        const top = Math.max(0, Math.floor(origin.y - reach))
        const right = Math.min(source.width, Math.ceil(origin.x + width + reach))
        const bottom = Math.min(source.height, Math.ceil(origin.y + height + reach))
        return Qt.rect(left, top, Math.max(1, right - left), Math.max(1, bottom - top))
    }
    readonly property point originInSource: {
        const track = [region]
        return active ? mapToItem(source, 0, 0) : Qt.point(0, 0)
    }
    readonly property size textureSize: Qt.size(Math.max(1, Math.ceil(region.width / downscale)),
                                                Math.max(1, Math.ceil(region.height / downscale)))

    ShaderEffectSource {
        id: captured
        objectName: "orvex-backdrop-capture"
        width: blur.textureSize.width
        height: blur.textureSize.height
        visible: false
        live: true
        recursive: false
        sourceItem: blur.active ? blur.source : null
        sourceRect: blur.region
        textureSize: blur.textureSize
    }

    ShaderEffect {
        id: horizontalPass
        width: blur.textureSize.width
        height: blur.textureSize.height
        visible: false
        property variant source: captured
        property vector2d texelStep: Qt.vector2d(1 / blur.textureSize.width, 0)
        property real sigma: blur.sigma / blur.downscale
        fragmentShader: "qrc:/OrvexDeck/assets/shaders/backdrop_blur_pass.frag.qsb"
    }
    ShaderEffectSource {
        id: horizontalResult
        width: blur.textureSize.width
        height: blur.textureSize.height
        visible: false
        sourceItem: blur.active ? horizontalPass : null
        textureSize: blur.textureSize
    }

    ShaderEffect {
        id: verticalPass
        width: blur.textureSize.width
        height: blur.textureSize.height
        visible: false
        property variant source: horizontalResult
        property vector2d texelStep: Qt.vector2d(0, 1 / blur.textureSize.height)
        property real sigma: blur.sigma / blur.downscale
        fragmentShader: "qrc:/OrvexDeck/assets/shaders/backdrop_blur_pass.frag.qsb"
    }
    ShaderEffectSource {
        id: blurred
        width: blur.textureSize.width
        height: blur.textureSize.height
        visible: false
        sourceItem: blur.active ? verticalPass : null
        textureSize: blur.textureSize
    }

    ShaderEffect {
        objectName: "orvex-backdrop-composite"
        anchors.fill: parent
        visible: blur.active
        property variant source: blurred
        property vector2d uvOrigin: Qt.vector2d((blur.originInSource.x - blur.region.x) / blur.region.width,
                                                (blur.originInSource.y - blur.region.y) / blur.region.height)
        property vector2d uvSize: Qt.vector2d(blur.width / blur.region.width, blur.height / blur.region.height)
        property vector2d boxSize: Qt.vector2d(blur.width, blur.height)
        property real cornerRadius: blur.cornerRadius
        property vector4d baseColor: Qt.vector4d(blur.baseColor.r * blur.baseColor.a, blur.baseColor.g * blur.baseColor.a,
                                                 blur.baseColor.b * blur.baseColor.a, blur.baseColor.a)
        fragmentShader: "qrc:/OrvexDeck/assets/shaders/backdrop_blur_composite.frag.qsb"
    }
}
