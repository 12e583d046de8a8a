#include "network/curl_library.h"

#include <QLibrary>
#include <QtDebug>

#include <optional>

namespace {

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &target)
{
    target = reinterpret_cast<Function>(library.resolve(name));
    return target != nullptr;
}

std::optional<CurlLibrary> openCurl()
{
    // Kept loaded for the rest of the run (QLibrary unloads only when told to).
    QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load()) {
        qWarning().noquote() << "libcurl could not be loaded:" << library.errorString();
        return std::nullopt;
    }
    CurlLibrary curl{};
    CURLcode (*globalInit)(long) = nullptr;
    const bool complete = resolve(library, "curl_global_init", globalInit)
        && resolve(library, "curl_easy_init", curl.easyInit)
        && resolve(library, "curl_easy_cleanup", curl.easyCleanup)
        && resolve(library, "curl_easy_setopt", curl.easySetopt)
        && resolve(library, "curl_easy_getinfo", curl.easyGetinfo)
        && resolve(library, "curl_easy_strerror", curl.easyStrerror)
        && resolve(library, "curl_multi_init", curl.multiInit)
        && resolve(library, "curl_multi_cleanup", curl.multiCleanup)
        && resolve(library, "curl_multi_add_handle", curl.multiAddHandle)
        && resolve(library, "curl_multi_remove_handle", curl.multiRemoveHandle)
        && resolve(library, "curl_multi_perform", curl.multiPerform)
        && resolve(library, "curl_multi_info_read", curl.multiInfoRead)
        && resolve(library, "curl_multi_poll", curl.multiPoll);
    if (!complete) {
        qWarning().noquote() << "libcurl lacks a call the download needs:" << library.errorString();
        return std::nullopt;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::nullopt;
    return curl;
}

} // namespace

const CurlLibrary *curlLibrary()
{
    static const std::optional<CurlLibrary> library = openCurl();
    return library ? &*library : nullptr;
}
