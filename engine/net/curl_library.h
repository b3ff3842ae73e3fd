#pragma once
// libcurl, opened on the first download rather than at process start: it brings some thirty
// libraries (TLS, Kerberos, LDAP, IDN...) that a run without a download never needs, and
// loading them is most of a headless start-up. Only download.cpp uses it.

#include <curl/curl.h>

#include <string>

namespace engine::net {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_cleanup)(CURLM*);
};

// The library, opened and initialised once (thread-safe); null, with the reason in `error`, when
// it cannot be loaded.
const CurlLibrary* curl_library(std::string& error);

}  // namespace engine::net
