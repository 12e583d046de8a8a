#pragma once

#include "workbench/session/workbench_device_login.h"

// A login to a documentation-only address: for owners and workspaces that must not connect
// until a view shows them.
inline WorkbenchDeviceLogin unusedLogin()
{
    return WorkbenchDeviceLogin{QStringLiteral("192.0.2.7"), QStringLiteral("pi"), QStringLiteral("secret")};
}
