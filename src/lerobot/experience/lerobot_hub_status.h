#pragma once

#include <QString>
#include <QVariantMap>

// The status block of a Hub upload that is switched on, for the repository id typed
// into the field the user knows as fieldName ("Hub 项目地址", "策略仓库 ID"):
// {title, text, tone, login}. Ready once logged in with an owner/name id; an id that is
// not one says so under the field's name; without a login it asks for one (login true).
QVariantMap leRobotHubAuthenticationStatus(bool authenticated, const QString &repositoryId, const QString &fieldName);
