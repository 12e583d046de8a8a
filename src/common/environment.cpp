#include "common/environment.h"

#include <QtGlobal>

namespace OrvexEnvironment {

std::optional<QString> raw(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

std::optional<QString> nonBlank(const char *name)
{
    auto value = raw(name);
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool underTestRunner() { return qEnvironmentVariableIsSet(kTestRunnerMarker); }

QString testRunnerMarkerValue() { return qEnvironmentVariable(kTestRunnerMarker); }

} // namespace OrvexEnvironment
