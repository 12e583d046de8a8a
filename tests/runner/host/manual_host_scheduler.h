#pragma once

#include "host/host_task_scheduler.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <utility>

// A HostTaskScheduler on a clock that moves only when the test says. Posted calls run
// when the test advances or drains; blocking work waits until the test finishes it
// (its work then runs on the test's thread and its result is posted like a worker's).
class ManualHostScheduler : public HostTaskScheduler {
public:
    using Ms = std::chrono::milliseconds;

    struct Background {
        quint64 id;
        Ms startedAt;
        BlockingWork work;
        BlockingDone done;
    };

    Ms now() const { return now_; }

    TimerId scheduleAfter(Ms delay, std::function<void()> work) override
    {
        const TimerId id = nextId_++;
        timers_.emplace(std::make_pair(now_ + delay, id), std::move(work));
        return id;
    }

    void cancel(TimerId timer) override
    {
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->first.second == timer) {
                timers_.erase(it);
                return;
            }
        }
    }

    void post(std::function<void()> work) override { posted_.push_back(std::move(work)); }

    void runInBackground(BlockingWork work, BlockingDone done) override
    {
        background_.push_back({nextId_++, now_, std::move(work), std::move(done)});
    }

    // Runs every posted call, including those posted meanwhile.
    void drain()
    {
        while (!posted_.empty()) {
            std::function<void()> work = std::move(posted_.front());
            posted_.pop_front();
            work();
        }
    }

    // Moves the clock to `time`, firing due timers in deadline order (each after the
    // posted calls before it).
    void advanceTo(Ms time)
    {
        drain();
        while (!timers_.empty() && timers_.begin()->first.first <= time) {
            auto first = timers_.begin();
            now_ = first->first.first;
            std::function<void()> work = std::move(first->second);
            timers_.erase(first);
            work();
            drain();
        }
        if (time > now_)
            now_ = time;
        drain();
    }

    void advanceBy(Ms delta) { advanceTo(now_ + delta); }

    std::optional<Ms> nextTimerDeadline() const
    {
        if (timers_.empty())
            return std::nullopt;
        return timers_.begin()->first.first;
    }

    const std::deque<Background> &background() const { return background_; }
    std::size_t pendingTimers() const { return timers_.size(); }

    // Ends the blocking work with this id now: its work runs, its result is posted.
    void finishBackground(quint64 id)
    {
        for (auto it = background_.begin(); it != background_.end(); ++it) {
            if (it->id != id)
                continue;
            Background job = std::move(*it);
            background_.erase(it);
            QVariant result = job.work();
            post([done = std::move(job.done), result] { done(result); });
            drain();
            return;
        }
    }

    void finishOldestBackground()
    {
        if (!background_.empty())
            finishBackground(background_.front().id);
    }

private:
    Ms now_{0};
    TimerId nextId_ = 1;
    std::map<std::pair<Ms, TimerId>, std::function<void()>> timers_;
    std::deque<std::function<void()>> posted_;
    std::deque<Background> background_;
};
