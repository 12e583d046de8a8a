import QtQml

// What the workbench shell shows on its community and resources tabs, handed in by the
// portals: a Component for each portal's controller (created by the shell with it and
// given `dispose()` when the shell goes; the resource controller also has `refresh()`),
// and a Component for each portal's content pane and sidebar, which the shell gives
// their controller as `controller`. Any of them may be null: the shell then shows an
// empty pane or sidebar.
QtObject {
    property Component communityController: null
    property Component resourceController: null
    property Component communityContent: null
    property Component communitySidebar: null
    property Component resourceContent: null
    property Component resourceSidebar: null
}
