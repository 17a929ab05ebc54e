/*
 * Copies the current time-outs into a policy held by value, so editing the settings leaves a
 * started exchange unchanged.
 */
#include "base/net/http_policy.h"

#include "base/network_settings.h"

namespace client {

HttpPolicy instrumentPolicy(const NetworkSettings& settings)
{
    HttpPolicy policy;
    policy.peer = Peer::instrument;
    policy.replyTimeoutMs = settings.instrumentRequestTimeoutMs;
    // With 0 the transport arms no connect timer; an attempt that hangs ends by the reply
    // time-out.
    policy.connectTimeoutMs = 0;
    policy.useProxy = false;
    policy.maxBodyBytes = kInstrumentReplyCap;
    return policy;
}

HttpPolicy cloudPolicy(const NetworkSettings& settings)
{
    HttpPolicy policy;
    policy.peer = Peer::cloud;
    policy.replyTimeoutMs = settings.cloudRequestTimeoutMs;
    policy.connectTimeoutMs = settings.connectTimeoutMs;
    policy.useProxy = true;
    policy.maxBodyBytes = kCloudReplyCap;
    return policy;
}

}  // namespace client
