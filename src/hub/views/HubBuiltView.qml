import QtQuick

// A view the root builds for the hub: `builder` is created with `initialProperties`
// (required properties included) and fills this item. A new builder or a generation
// of another value builds the view anew; the view goes with this item.
Item {
    id: holder

    property Component builder: null
    property var initialProperties: ({})
    property var generation: 0
    readonly property Item view: _view

    property Item _view: null
    // A var property signals on every evaluation of its binding, even to the same
    // value: only a generation of another value builds the view anew.
    property var _builtGeneration: undefined

    function _rebuild() {
        _builtGeneration = generation
        if (_view) {
            _view.destroy()
            _view = null
        }
        if (!builder)
            return
        const made = builder.createObject(holder, initialProperties)
        if (!made) {
            console.warn("HubBuiltView: the view could not be built:", builder.errorString())
            return
        }
        made.anchors.fill = holder
        _view = made
    }

    // Later values reach the live view as plain assignments (a simulator mark found
    // after the workbench opened, say).
    onInitialPropertiesChanged: {
        if (!_view || !initialProperties)
            return
        for (const name in initialProperties) {
            if (name in _view && _view[name] !== initialProperties[name])
                _view[name] = initialProperties[name]
        }
    }
    onBuilderChanged: if (_ready) _rebuild()
    onGenerationChanged: if (_ready && generation !== _builtGeneration) _rebuild()
    property bool _ready: false
    Component.onCompleted: {
        _ready = true
        _rebuild()
    }
}
