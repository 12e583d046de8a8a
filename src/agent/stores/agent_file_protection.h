#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Restricts an agent file to its owner by running chmod 600 on it (an argument list,
// no shell). Fails with AgentStoreException carrying chmod's own error text.
QCoro::Task<> protectAgentFile(QString path);

// The same, blocking the calling thread: for work already on a worker thread.
void protectAgentFileNow(const QString &path);
