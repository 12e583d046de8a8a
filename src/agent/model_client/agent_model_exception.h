#pragma once

#include "common/orvex_exception.h"

// The failure of a model call: a complete user-facing sentence or the server's own
// error text. The session's retry rule reads the text form, so the wordings are fixed.
class AgentModelException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// A model call ended because its cancel signal fired; the session treats it as a stop.
class AgentModelCancelled : public OrvexException {
public:
    AgentModelCancelled();
    QString className() const override;
};

// The event stream itself broke after the answer had begun (connection closed or reset,
// bytes that are not UTF-8). The text keeps the transport's own words in brackets,
// which is what the session's retry rule recognises ("Connection closed", ...).
class AgentModelStreamException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
