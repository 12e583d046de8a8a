import QtQuick
import OrvexDeck

// A product picture from the network (http or https) or from the application's assets,
// fitted into its box. With no source, or when loading fails, `fallback` shows instead.
// A picture available at once is drawn at once; one that has to arrive fades in.
Item {
    id: productImage

    property string source
    property int fit: DeviceProductImageFit.Contain
    property Component fallback: null

    readonly property bool showsFallback: source.length === 0 || picture.status === Image.Error
    readonly property bool remote: source.length > 0 && DeviceProductCatalog.isRemoteProductImage(source)
    readonly property alias pictureStatus: picture.status

    // Set when a network picture did not arrive together with its source (assets
    // always do, and so do network pictures already in the cache).
    property bool _fadesIn: false

    Image {
        id: picture
        objectName: "product-image-picture"
        anchors.fill: parent
        visible: !productImage.showsFallback
        source: productImage.source.length === 0 ? "" : DeviceProductCatalog.imageUrl(productImage.source)
        // Assets load with their source; network pictures always arrive later.
        asynchronous: false
        cache: true
        smooth: true
        mipmap: true
        fillMode: productImage.fit === DeviceProductImageFit.Cover ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        onSourceChanged: {
            productImage._fadesIn = false
            fade.stop()
            opacity = 1
        }
        onStatusChanged: {
            if (status === Image.Loading && productImage.remote) {
                productImage._fadesIn = true
                opacity = 0
            } else if (status === Image.Ready && productImage._fadesIn) {
                fade.restart()
            }
        }

        NumberAnimation {
            id: fade
            target: picture
            property: "opacity"
            from: 0
            to: 1
            duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(160)
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
        }
    }

    Loader {
        objectName: "product-image-fallback"
        anchors.fill: parent
        active: productImage.showsFallback && productImage.fallback !== null
        sourceComponent: productImage.fallback
    }
}
