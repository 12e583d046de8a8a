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

    // Set when the picture did not arrive together with its source.
    property bool _fadesIn: false

    onSourceChanged: _fadesIn = picture.status !== Image.Ready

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
        opacity: status === Image.Ready ? 1 : 0
        onStatusChanged: if (status === Image.Loading) productImage._fadesIn = true

        Behavior on opacity {
            enabled: productImage._fadesIn && !OrvexPageMotion.animationsDisabled
            NumberAnimation {
                duration: OrvexPageMotion.duration(160)
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
            }
        }
    }

    Loader {
        objectName: "product-image-fallback"
        anchors.fill: parent
        active: productImage.showsFallback && productImage.fallback !== null
        sourceComponent: productImage.fallback
    }
}
