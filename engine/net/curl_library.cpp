/*
 * Fills a table of function pointers from libcurl.so.4 and initialises libcurl before the table is
 * used. load reports success as an empty string and failure as a reason; curl_library hands it to
 * load_once together with the caller's error string.
 */
#include "engine/net/curl_library.h"

#include "engine/core/dl_library.h"

namespace engine::net {
namespace {

std::string load(CurlLibrary& l) {
    DlLibrary lib("libcurl.so.4");
    lib.resolve("curl_global_init", l.global_init);
    lib.resolve("curl_easy_init", l.easy_init);
    lib.resolve("curl_easy_setopt", l.easy_setopt);
    lib.resolve("curl_easy_getinfo", l.easy_getinfo);
    lib.resolve("curl_easy_strerror", l.easy_strerror);
    lib.resolve("curl_easy_cleanup", l.easy_cleanup);
    lib.resolve("curl_multi_init", l.multi_init);
    lib.resolve("curl_multi_add_handle", l.multi_add_handle);
    lib.resolve("curl_multi_remove_handle", l.multi_remove_handle);
    lib.resolve("curl_multi_perform", l.multi_perform);
    lib.resolve("curl_multi_info_read", l.multi_info_read);
    lib.resolve("curl_multi_poll", l.multi_poll);
    lib.resolve("curl_multi_cleanup", l.multi_cleanup);
    // The && skips global_init when lib.error already holds a message, and that message is then
    // what gets returned below.
    if (lib.error.empty() && l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return "libcurl could not be initialised";
    // Transfers may run until the end of the process: the library stays open.
    return lib.error;
}

}  // namespace

const CurlLibrary* curl_library(std::string& error) { return load_once(&load, error); }

}  // namespace engine::net
