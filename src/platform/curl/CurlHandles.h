#pragma once

#include <curl/curl.h>

#include <memory>

namespace tarvik {

// Owners of libcurl's easy handles and header/recipient lists.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Initialises libcurl once for the process, before the first handle is made.
void ensureCurlGlobalInit();

} // namespace tarvik
