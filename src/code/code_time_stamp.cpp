/*
 * Casts the system clock's time since its epoch to whole microseconds, dropping finer ticks.
 */
#include "code/code_time_stamp.h"

#include <chrono>

QString codeMicrosecondStamp()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return QString::number(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}
