#pragma once

#include "common/cancel_signal.h"
#include "agent/records/agent_tool_result.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

// Reads a public web page's text for the model from the host computer. One HTTP client
// per fetcher, made on the first fetch; close() aborts open requests. Redirects are
// followed here (at most 5) so that every hop's address is checked like the first.
class AgentWebFetcher {
public:
    AgentWebFetcher();
    ~AgentWebFetcher();

    // Gives a result for every outcome; only the cancel signal ends it with
    // AgentOperationCancelled.
    QCoro::Task<AgentToolResult> fetch(QString url, int maxChars, std::shared_ptr<CancelSignal> cancelSignal);
    void close();

    // Lets tests read pages from the servers they start on this machine: these
    // addresses pass the public-address check, every other private one still fails.
    void allowAddressesForTesting(QList<QHostAddress> addresses) { allowedForTesting_ = std::move(addresses); }

private:
    QCoro::Task<bool> isAllowedHost(QString host);
    QNetworkAccessManager *client();

    std::unique_ptr<QNetworkAccessManager> client_;
    QList<QHostAddress> allowedForTesting_;
};
