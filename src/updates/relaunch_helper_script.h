#pragma once

#include <QString>

// How long the relaunch helper waits; tests shorten it.
struct RelaunchHelperTiming {
    int exitPolls = 100;         // waits for the old process, ...
    double exitIntervalSeconds = 0.1; // ... this many seconds apart
    int heartbeatPolls = 60;     // waits for the new version's heartbeat, ...
    double heartbeatIntervalSeconds = 1;
};

// The bash script ("relaunch.sh") that outlives the application after an installation.
// Arguments: the old process id, the application path, the previous bundle and the
// heartbeat file. It waits for the old process to end, starts the new version with
// `open -n` and waits for its heartbeat; without one it puts the previous bundle back
// and starts that, unless something still runs from the new bundle: a running
// application is never deleted. Every argument is used quoted.
QString relaunchHelperScript(const RelaunchHelperTiming &timing = {});
