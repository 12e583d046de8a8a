import QtQuick
import QtTest
import OrvexDeck

// The group picker over a real window: its loader's answers, retry, the refresh button
// while listing, and what closing gives.
TestCase {
    id: testCase
    name: "BrevianGroupPicker"
    when: windowShown

    property var pending: []
    property int loads: 0
    property var loaded: []
    property var result: "unset"

    Window {
        id: window
        width: 800
        height: 600
        visible: true
        Item { id: layer; anchors.fill: parent }
    }

    Component {
        id: pickerDialog
        BrevianGroupPickerDialog {}
    }

    function init() {
        OrvexModalHost.overlay = layer
        pending = []
        loads = 0
        loaded = []
        result = "unset"
    }
    function cleanup() {
        while (OrvexModalHost.topRoute) {
            const route = OrvexModalHost.topRoute
            route.close()
            route.finish()
        }
        OrvexModalHost.overlay = null
    }

    function open() {
        OrvexModalHost.showOrvexDialog(pickerDialog, { properties: {
            loader: (onListed, onFailed) => { testCase.loads++; testCase.pending.push({ onListed, onFailed }) },
            onLoaded: names => testCase.loaded.push(names)
        } }).whenFinished(name => testCase.result = name)
        tryVerify(() => OrvexModalHost.topView !== null && findChild(OrvexModalHost.topView, "brevian-group-picker-refresh") !== null)
        return OrvexModalHost.topView
    }
    function part(name) { return findChild(OrvexModalHost.topView, name) }

    function test_anEmptyFolderSaysSo() {
        open()
        verify(part("brevian-group-picker-spinner").visible)
        pending[0].onListed([])
        tryVerify(() => part("brevian-group-picker-empty").visible)
        compare(loaded, [[]])
    }

    function test_aFailedListingShowsItsTextAndRetries() {
        open()
        pending[0].onFailed("读取动作组失败：SshConnectionException(无法连接)")
        tryVerify(() => part("brevian-group-picker-error").visible)
        compare(part("brevian-group-picker-error-text").text, "读取动作组失败：SshConnectionException(无法连接)")
        compare(loaded, [], "a failure hands nothing on")
        mouseClick(part("brevian-group-picker-retry"))
        compare(loads, 2)
        pending[1].onListed(["grab"])
        tryVerify(() => part("brevian-group-picker-row-grab") !== null && part("brevian-group-picker-row-grab").visible)
        compare(result, "unset", "a failure never closes the picker")
    }

    function test_refreshIsDisabledWhileListing() {
        open()
        const refresh = part("brevian-group-picker-refresh")
        compare(refresh.onPressed, null)
        mouseClick(refresh)
        compare(loads, 1)
        pending[0].onListed(["a"])
        tryVerify(() => typeof part("brevian-group-picker-refresh").onPressed === "function")
        mouseClick(part("brevian-group-picker-refresh"))
        compare(loads, 2)
    }

    function test_aTappedRowClosesWithItsName() {
        open()
        pending[0].onListed(["C", "a"])
        tryVerify(() => part("brevian-group-picker-row-a") !== null && part("brevian-group-picker-row-a").visible)
        mouseClick(part("brevian-group-picker-row-a"))
        tryCompare(testCase, "result", "a")
    }

    function test_cancelOrATapOutsideGiveNone() {
        open()
        pending[0].onListed(["a"])
        mouseClick(part("brevian-group-picker-cancel"))
        tryVerify(() => result !== "unset")
        verify(result === undefined || result === null, "cancel: " + result)
        result = "unset"
        open()
        mouseClick(layer, 5, 5)
        tryVerify(() => result !== "unset")
        verify(result === undefined || result === null, "outside: " + result)
        pending[1].onListed(["late"])
        compare(loaded, [["a"]], "a listing that ends after closing changes nothing")
    }
}
