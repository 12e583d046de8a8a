import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root
    width: 200
    height: 200

    Component {
        id: avatarComponent
        OrvexAvatar { size: 64; initial: "A" }
    }

    TestCase {
        name: "Avatar"

        // A 2x1 PNG: one red and one blue pixel.
        readonly property var png: new Uint8Array([137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,2,0,0,0,1,8,2,0,0,0,123,64,232,221,0,0,0,13,73,68,65,84,120,156,99,248,207,0,4,255,1,7,0,1,255,226,35,158,89,0,0,0,0,73,69,78,68,174,66,96,130]).buffer

        function child(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = child(c, name)
                if (found)
                    return found
            }
            return null
        }

        function test_initial_without_a_picture_and_under_the_loading_layer() {
            const avatar = createTemporaryObject(avatarComponent, root, { loading: true })
            const initial = child(avatar, "avatarInitial")
            verify(initial.visible)
            compare(initial.text, "A")
            compare(initial.font.pixelSize, Math.round(0.4 * 64))
            verify(child(avatar, "avatarLoadingLayer").visible)
            compare(child(avatar, "avatarRing").visible, false)
        }

        function test_a_picture_replaces_the_initial() {
            const avatar = createTemporaryObject(avatarComponent, root)
            avatar.image = png
            verify(avatar.showsPicture)
            compare(child(avatar, "avatarInitial").visible, false)
        }

        function test_bytes_that_do_not_decode_keep_the_initial() {
            const avatar = createTemporaryObject(avatarComponent, root)
            avatar.image = new Uint8Array([1, 2, 3, 4]).buffer
            compare(avatar.showsPicture, false)
            verify(child(avatar, "avatarInitial").visible)
        }

        function test_ring_only_with_a_border_colour() {
            const avatar = createTemporaryObject(avatarComponent, root, { borderColor: "red", borderWidth: 2 })
            const ring = child(avatar, "avatarRing")
            verify(ring.visible)
            compare(ring.border.width, 2)
        }
    }
}
