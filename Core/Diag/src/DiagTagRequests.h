#pragma once

#include <cstdint>
#include <string>

#include "OSUtilReceive.h"
#include "SigBase.h"

// The requests of the tag descriptors to the tag handler, each answered by the same signal. They run on
// the diagnosis process's thread and block it until the answer comes.
namespace DiagTagRequests
{
// The status of a tag that is ready, or in error: the poll ends there.
constexpr int32_t STATUS_READY = 2;
constexpr int32_t STATUS_ERROR = 4;
// The poll's step and its bound, in milliseconds shared by every descriptor of a start.
constexpr uint32_t POLL_STEP_MS = 200;
constexpr uint32_t POLL_LIMIT_MS = 10000;

// The process "TagHandler"; panics "TagHandler not found" and answers -1 when there is none.
int32_t findTagHandler();

// Sends the request to the tag handler and waits for its answer, which the caller then owns.
template <class Request>
Request* ask(int32_t tagHandler, Request* request)
{
    request->Send(tagHandler);
    const int filter[] = {1, static_cast<int>(Request::classId())};
    return static_cast<Request*>(OSUtil::Receive(filter, OSUtil::RECEIVE_WAIT_FOREVER));
}

// Whether the tag answers its activation with success.
bool activate(int32_t tagHandler, const std::string& tagName);
// Polls the tag's status every POLL_STEP_MS until it is ready or in error, or waited reaches the limit.
void waitForTag(int32_t tagHandler, const std::string& tagName, uint32_t& waited);
}  // namespace DiagTagRequests
