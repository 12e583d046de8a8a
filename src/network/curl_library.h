#pragma once

#include <curl/curl.h>

// The libcurl calls the archive download makes. libcurl is opened the first time a
// download starts instead of being linked: linked, it and the libraries it stands on
// (a second TLS stack, LDAP, SASL, SSH, RTMP, …) would be loaded on every start.
struct CurlLibrary {
    CURL *(*easyInit)();
    void (*easyCleanup)(CURL *);
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    const char *(*easyStrerror)(CURLcode);
    CURLM *(*multiInit)();
    CURLMcode (*multiCleanup)(CURLM *);
    CURLMcode (*multiAddHandle)(CURLM *, CURL *);
    CURLMcode (*multiRemoveHandle)(CURLM *, CURL *);
    CURLMcode (*multiPerform)(CURLM *, int *);
    CURLMsg *(*multiInfoRead)(CURLM *, int *);
    CURLMcode (*multiPoll)(CURLM *, curl_waitfd[], unsigned int, int, int *);
};

// libcurl, opened and globally initialised once per run (the first call does it, from
// whichever thread); null when it cannot be opened or lacks a call.
const CurlLibrary *curlLibrary();
