#pragma once

class QThread;

// Worker threads that may still be running when the application object goes (a flash
// run closing its port, a download closing its file). Once the event loop has ended,
// the application asks each of them to stop (QThread::requestInterruption) and waits
// for them, rather than tearing down what they still use.
void trackWorkerThread(QThread *thread);
