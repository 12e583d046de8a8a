#pragma once

#include "agent/artifacts/agent_provider_image_artifact.h"
#include "common/orvex_exception.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <chrono>

// A provider image could not be had: no source, an error status, past the size cap, or
// the download failed. The message names the cause for logs; views show their own words.
class AgentImageFetchException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

struct AgentImageFetchLimits {
    // Connecting (and opening the request) and then the response head.
    std::chrono::milliseconds connect{12000};
    std::chrono::milliseconds header{20000};
    // The longest silence while the body arrives.
    std::chrono::milliseconds bodyIdle{20000};
    qint64 maxBytes = 20 * 1024 * 1024;
};

// The artifact's bytes: those it carries, else a GET of its address with a fresh client,
// refused past the cap (declared length first, then the running total). Throws
// AgentImageFetchException.
QCoro::Task<QByteArray> fetchAgentProviderImageBytes(AgentProviderImageArtifact artifact,
                                                     AgentImageFetchLimits limits = {});
