#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// Signs the embedded web views in after an interactive sign-in: a hidden web page
// sharing their cookie store opens the service's hand-off page, then the course
// site's passive sign-in check. Nothing here ever fails or blocks sign-in.

// The hand-off address when the text is an https URL with a host; otherwise none.
std::optional<QUrl> webSessionHandoffTarget(const std::optional<QString> &text);

// The course site's passive sign-in check: its scheme, host and port with the path
// "/auth/cas/passive" and ref=/robots.txt.
QUrl courseSiteSignInCheck(const QUrl &courseSite);

// Loads the hand-off page and then the sign-in check in one hidden page; yes when
// both loaded. Each load is given pageTimeout.
// The pages come from factory (the web-engine module by default).
class HiddenWebPageFactory;
QCoro::Task<bool> primeWebSession(std::optional<QString> webSessionUrl, QUrl courseSite,
                                  std::chrono::milliseconds pageTimeout = std::chrono::seconds(15),
                                  HiddenWebPageFactory *factory = nullptr);

// Starts priming against the product's course site and lets it run on its own.
void startWebSessionPriming(std::optional<QString> webSessionUrl);
