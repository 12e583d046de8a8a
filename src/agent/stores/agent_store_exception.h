#pragma once

#include "common/orvex_exception.h"

#include <QStringList>

// A settings or conversation file the agent could not write or protect. command
// names the system tool and its arguments when one failed.
class AgentStoreException : public OrvexException {
public:
    explicit AgentStoreException(QString message, QStringList command = {});

    const QStringList &command() const { return command_; }
    QString className() const override;

private:
    QStringList command_;
};
