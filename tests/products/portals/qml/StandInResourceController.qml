import QtQuick

// Stands in for the resource portal controller: the test sets its state as a finished,
// failed or running catalogue load would leave it, and reads the calls the views make.
QtObject {
    property bool loading: false
    property bool hasError: false
    property var categories: []
    property var selectedCategory: ({ id: "116", label: "全栈ROS专区", icon: 0xE53E })
    property bool hasCatalogs: false
    property var selectedCatalog: null
    property var selectedProduct: null
    property url contentUri
    property var allowedHosts: ["course.orvexdeck.example", "docs.orvexdeck.example"]
    property var calls: []

    signal notice(string message)

    function refresh() { calls = calls.concat(["refresh"]) }
    function selectCategory(id) { calls = calls.concat(["select " + id]) }
    function openProductAt(group, product) { calls = calls.concat(["open " + group + "/" + product]) }
    function closeProduct() { calls = calls.concat(["close"]) }
}
