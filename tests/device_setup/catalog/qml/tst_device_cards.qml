import QtQuick
import QtTest
import OrvexDeck

// Product pictures, the product card and its badges.
TestCase {
    name: "DeviceCards"
    when: windowShown

    Window {
        id: window
        width: 600
        height: 400
        visible: true

        Column {
            spacing: 8
            ProductImage {
                id: image
                width: 120
                height: 90
                fallback: Component { Rectangle { objectName: "test-fallback"; color: "red" } }
            }
            DeviceCardSurface {
                id: card
                width: 220
                title: "Halvek"
                subtitle: "192.168.1.20"
                caption: "SN 0042"
                imageAsset: "assets/images/device_setup/products/halvek.png"
                status: Component { DeviceOnlineStatus {} }
            }
        }
    }

    Component {
        id: pinBadge
        DevicePinBadge {}
    }
    Component {
        id: removeBadge
        DeviceRemoveBadge {}
    }

    function fallbackShown(item) {
        return findChild(item, "test-fallback") !== null
    }

    function test_emptySourceShowsTheFallbackAndLoadsNothing() {
        image.source = ""
        const picture = findChild(image, "product-image-picture")
        compare(String(picture.source), "")
        verify(image.showsFallback)
        tryVerify(() => fallbackShown(image))
    }

    function test_assetPicturesAreDrawnAtOnce() {
        image.source = "assets/images/device_setup/products/dovrel.png"
        const picture = findChild(image, "product-image-picture")
        compare(String(picture.source), "qrc:/OrvexDeck/assets/images/device_setup/products/dovrel.png")
        compare(picture.status, Image.Ready)
        compare(picture.opacity, 1)
        verify(!image.remote)
        verify(!image.showsFallback)
    }

    function test_networkPicturesLoadFromTheNetworkAndFallBackOnFailure_data() {
        // Nothing listens on port 1 of this machine: the load fails at once.
        return [ { tag: "http", source: "http://127.0.0.1:1/p.png" },
                 { tag: "https", source: "https://127.0.0.1:1/p.png" } ]
    }

    function test_networkPicturesLoadFromTheNetworkAndFallBackOnFailure(data) {
        image.source = data.source
        const picture = findChild(image, "product-image-picture")
        verify(image.remote)
        compare(String(picture.source), data.source)
        tryCompare(picture, "status", Image.Error, 10000)
        verify(image.showsFallback)
        tryVerify(() => fallbackShown(image))
    }

    function test_unknownAssetFallsBack() {
        ignoreWarning(/Cannot open: .*\/missing\.png$/)
        image.source = "assets/images/device_setup/products/missing.png"
        verify(image.showsFallback)
    }

    function test_detailsCollapse_data() {
        return [ { tag: "whole", collapse: 0, factor: 1 },
                 { tag: "half", collapse: 0.5, factor: 0.5 },
                 { tag: "hidden", collapse: 1, factor: 0 },
                 { tag: "clamped low", collapse: -2, factor: 1 },
                 { tag: "clamped high", collapse: 3, factor: 0 } ]
    }

    function test_detailsCollapse(data) {
        card.detailsCollapse = 0
        const details = findChild(card, "device-card-details")
        const full = details.height
        verify(full > 0)
        card.detailsCollapse = data.collapse
        fuzzyCompare(details.height, full * data.factor, 0.01)
        fuzzyCompare(details.opacity, data.factor, 0.001)
        compare(details.visible, data.factor > 0)
        card.detailsCollapse = 0
    }

    function test_containLayout() {
        card.imageFit = DeviceProductImageFit.Contain
        const well = findChild(card, "device-card-image-well")
        compare(well.height, 96)
        compare(well.width, card.width)
        compare(findChild(card, "device-card-image").source, card.imageAsset)
        compare(findChild(card, "device-card-title").color, OrvexTheme.colors.textPrimary)
    }

    function test_coverKeepsTheContainHeight() {
        card.imageFit = DeviceProductImageFit.Contain
        const containHeight = card.height
        card.imageFit = DeviceProductImageFit.Cover
        compare(card.height, containHeight)
        const cover = findChild(card, "device-card-cover-image")
        compare(cover.source, card.imageAsset)
        compare(cover.width, card.width)
        compare(findChild(card, "device-card-image").source, "")
        compare(findChild(card, "device-card-cover-title").color, Qt.color("white"))
        card.imageFit = DeviceProductImageFit.Contain
    }

    function test_dimmedCardsGreyTheirPictureAndTitle() {
        card.dimmed = true
        const picture = findChild(card, "device-card-image")
        compare(picture.opacity, 0.6)
        verify(picture.layer.enabled)
        compare(findChild(card, "device-card-title").color, OrvexTheme.colors.textTertiary)
        waitForRendering(card)
        card.dimmed = false
        verify(!picture.layer.enabled)
    }

    function test_emphasisUsesTheAccentBorder() {
        card.emphasized = true
        const frame = findChild(card, "device-card-frame")
        const accent = OrvexTheme.colors.accent
        tryVerify(() => Math.abs(frame.border.color.a - 0.5) < 0.01 && Math.abs(frame.border.color.r - accent.r) < 0.01)
        card.emphasized = false
        tryVerify(() => Qt.colorEqual(frame.border.color, OrvexTheme.colors.border))
    }

    function test_pinBadgeColours() {
        const badge = createTemporaryObject(pinBadge, window, { pinned: true })
        const c = OrvexTheme.colors
        tryVerify(() => Math.abs(badge.color.a - 0.16) < 0.01)
        tryVerify(() => Math.abs(badge.border.color.a - 0.55) < 0.01)
        compare(badge.iconColor, c.accent)
        badge.pinned = false
        badge.hovered = true
        tryVerify(() => Math.abs(badge.color.a - 0.95) < 0.01)
        badge.hovered = false
        tryVerify(() => Math.abs(badge.color.a - 0.70) < 0.01)
        compare(badge.iconColor, c.textSecondary)
    }

    function test_removeBadgeColours() {
        const badge = createTemporaryObject(removeBadge, window, { hovered: true })
        const c = OrvexTheme.colors
        compare(badge.iconColor, c.danger)
        tryVerify(() => Math.abs(badge.color.a - 0.16) < 0.01 && Math.abs(badge.color.r - c.danger.r) < 0.01)
        badge.hovered = false
        compare(badge.iconColor, c.textSecondary)
        tryVerify(() => Math.abs(badge.color.a - 0.70) < 0.01)
    }
}
