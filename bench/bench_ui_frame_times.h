#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// The UI thread's own time per step until its frame, for the view benchmarks that hold
// it against one 60 Hz frame.
namespace bench_ui_frame_times {

inline constexpr double kFrameMs = 1000.0 / 60.0;

// A CPU clock in milliseconds; another thread reads the UI thread's through its clock
// id (pthread_getcpuclockid).
inline double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline double threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }

inline double percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * std::size_t(percent) / 100)];
}

// The UI thread's and the wall time per step, and last the ratio line of the p99
// against a frame.
inline void printFrameTimes(const char *step, const std::vector<double> &uiThread, const std::vector<double> &wall,
                            const char *bar)
{
    const double p99 = percentile(uiThread, 99);
    std::printf("UI thread per %s: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", step, percentile(uiThread, 50), p99,
                percentile(uiThread, 100));
    std::printf("wall time per %s until its frame: p50 %.2f ms, p99 %.2f ms\n", step, percentile(wall, 50),
                percentile(wall, 99));
    std::printf("ratio (UI thread p99 / 16.7 ms frame, bar <= %s): %.3f\n", bar, p99 / kFrameMs);
}

} // namespace bench_ui_frame_times
