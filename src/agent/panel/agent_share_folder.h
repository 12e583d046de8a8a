#pragma once

#include <QString>

// The folder firmware shared to the workshop is written to before the workshop's form
// takes it: "orvexdeck-share-<user id>" in the system's temporary folder, created
// owner-only. The temporary folder is shared by every user of the computer, so a folder
// of that name that is a link, belongs to someone else or is open to others is refused
// (FileSystemException) rather than written into.
QString agentPrivateShareFolder();
