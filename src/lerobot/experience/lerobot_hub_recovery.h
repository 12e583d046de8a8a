#pragma once

#include "lerobot/output/lerobot_failure_hint.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The card a page shows after a failure reaching the Hugging Face Hub: what to restore
// and how. A network failure offers neither the login nor the page's own action; a
// missing policy repository needs its id, not a new login.
struct LeRobotHubRecovery {
    QString title;
    QString message;
    bool offersLogin = false;
    bool offersPrimary = false;
};

// None unless the failure is one of the Hub's.
std::optional<LeRobotHubRecovery> leRobotHubRecovery(const std::optional<LeRobotFailureHint> &hint);
// The card for a view: {title, message, offersLogin, offersPrimary, kind (the failure kind's
// name)}, empty without one.
QVariantMap leRobotHubRecoveryMap(const std::optional<LeRobotFailureHint> &hint);
