#pragma once

#include <QString>
#include <optional>

// Environment lookups shared by every area.
namespace OrvexEnvironment {

// The variable's value trimmed, or nothing when it is unset or blank after trimming.
std::optional<QString> nonBlank(const char *name);

// The variable's raw value when it is set at all (even empty), without trimming.
std::optional<QString> raw(const char *name);

// Whether the process runs under the application's automated test runner.
// Tests set ORVEXDECK_TEST_RUNNER; only its presence counts.
bool underTestRunner();

// The test runner marker's value ("" when unset).
QString testRunnerMarkerValue();

inline constexpr const char *kTestRunnerMarker = "ORVEXDECK_TEST_RUNNER";

} // namespace OrvexEnvironment
