/*
 * Runs libcurl's global initialisation once, even when several threads call together.
 */
#include "platform/curl/CurlHandles.h"

#include <mutex>

namespace tarvik {

void ensureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace tarvik
