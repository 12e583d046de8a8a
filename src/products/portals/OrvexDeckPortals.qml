import QtQuick
import OrvexDeck

// The community and resource portals as the workbench shell takes them.
WorkbenchPortals {
    communityController: Component { CommunityPortalController {} }
    resourceController: Component { ResourcePortalController {} }
    communitySidebar: Component { CommunityPortalSidebar {} }
    communityContent: Component { CommunityPortalContent {} }
    resourceSidebar: Component { ResourcePortalSidebar {} }
    resourceContent: Component { ResourcePortalContent {} }
}
