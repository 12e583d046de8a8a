#include "common/background_hasher.h"

#include <cstring>

namespace {
constexpr std::size_t kSparePieces = 4;
}

BackgroundHasher::BackgroundHasher(Sha256Hasher &hasher, qsizetype maxPending)
    : hasher_(hasher), maxPending_(maxPending), thread_([this] { run(); })
{
}

BackgroundHasher::~BackgroundHasher() { finish(); }

void BackgroundHasher::add(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    std::unique_lock lock(mutex_);
    // A piece larger than the limit still goes through, alone.
    changed_.wait(lock, [&] { return pendingBytes_ == 0 || pendingBytes_ + size <= maxPending_; });
    QByteArray piece;
    if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
    }
    piece.resize(size); // keeps a spare piece's allocation when it is large enough
    std::memcpy(piece.data(), data, std::size_t(size));
    pendingBytes_ += size;
    pending_.push_back(std::move(piece));
    changed_.notify_all();
}

void BackgroundHasher::finish()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundHasher::run()
{
    for (;;) {
        QByteArray piece;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !pending_.empty() || finishing_; });
            if (pending_.empty())
                return; // finishing, and everything has been hashed
            piece = std::move(pending_.front());
            pending_.pop_front();
        }
        hasher_.addData(piece.constData(), piece.size());
        {
            std::lock_guard lock(mutex_);
            pendingBytes_ -= piece.size();
            if (spare_.size() < kSparePieces)
                spare_.push_back(std::move(piece));
        }
        changed_.notify_all();
    }
}
