import QtQuick

// Shows a view that another part of the application hands in as a Component, and keeps
// the given `properties` applied to it (each one the view declares; re-applied whenever
// the object changes). Views handed in this way declare these as plain properties.
Loader {
    id: host

    property var properties: ({})

    function _apply() {
        if (!item || !properties)
            return
        for (const name in properties) {
            if (name in item && item[name] !== properties[name])
                item[name] = properties[name]
        }
    }

    onLoaded: _apply()
    onPropertiesChanged: _apply()
}
