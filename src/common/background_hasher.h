#pragma once

#include "common/sha256_hasher.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Feeds a Sha256Hasher on a thread of its own, so the thread that produces the data
// (a download writing its file) only copies each piece. At most `maxPending` bytes
// wait to be hashed; add() waits for room beyond that. The hasher is the caller's and
// must be left alone until finish() (or the destructor) returns.
class BackgroundHasher {
public:
    explicit BackgroundHasher(Sha256Hasher &hasher, qsizetype maxPending = 4 * 1024 * 1024);
    ~BackgroundHasher();
    BackgroundHasher(const BackgroundHasher &) = delete;
    BackgroundHasher &operator=(const BackgroundHasher &) = delete;

    void add(const char *data, qsizetype size);
    // Returns once every piece added has been hashed; add() must not follow.
    void finish();

private:
    void run();

    Sha256Hasher &hasher_;
    const qsizetype maxPending_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> pending_;
    std::vector<QByteArray> spare_; // hashed pieces kept for reuse
    qsizetype pendingBytes_ = 0;
    bool finishing_ = false;
    std::thread thread_;
};
