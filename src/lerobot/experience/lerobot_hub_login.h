#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class LeRobotExperienceState;

// A token the login accepts: trimmed, it starts with "hf_" and has 12 characters or more.
bool leRobotHubTokenValid(const QString &text);

// The Hub client leaves its token in clear under its home; only the owner may read it
// (file 0600, folder 0700). Nothing happens where there is no token.
void secureLeRobotHubTokenFile(const QString &huggingFaceHome);

// Logs in to the Hugging Face Hub with the runtime's client: the token only goes into
// that task's environment (never the profile, a file of ours or the log), the client's
// token file is made owner-only, and the runtime is inspected again. Whether the Hub now
// counts as logged in; the status says so.
QCoro::Task<bool> loginLeRobotHub(LeRobotExperienceState &state, QString token);
