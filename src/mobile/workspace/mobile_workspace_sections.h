#pragma once

#include <QList>
#include <QString>

// One section of a connected device's workspace on the phone: a segment of the selector
// and the view shown under it.
struct MobileWorkspaceSection {
    QString key;   // lasting key of the segment
    QString label; // the selector's label
    int icon = 0;  // Lucide code point
    // The section's view: a QML file of the OrvexDeck module, created with the
    // properties `isIOS` and `workspace` (the page's MobileDeviceWorkspace). Empty: the
    // section is not offered.
    QString view;
    // Offered only when the device has a product controller (arm or humanoid).
    bool needsProductController = false;
};

// Every section in selector order, offered or not.
const QList<MobileWorkspaceSection> &mobileWorkspaceSections();
