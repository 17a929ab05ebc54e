/*
 * Builds the starting options of a request: a JSON content type and the ignoreErrors flag, with
 * the other extras left false.
 */
#include "cloud/http_utils.h"

namespace cloud {

RequestOptions defaultHttpOptions(bool ignoreErrors)
{
    RequestOptions options;
    options.setHeader("Content-Type", "application/json");
    options.extras.ignoreErrors = ignoreErrors;
    return options;
}

RequestOptions defaultHttpOptionsFromConfig(const std::optional<RequestConfig>& config)
{
    return defaultHttpOptions(config ? config->ignoreErrors : false);
}

}  // namespace cloud
