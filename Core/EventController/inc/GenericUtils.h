#pragma once

#include <cstdint>
#include <string>

// The registrations that many modules need, built from a few numbers and sent to the event controller
// of the caller's block in the registration phase: a condition that makes the host not ready, a
// condition that is a permanent error, and a condition that, while set, refuses the requests of
// triggers 12 and 13. They rely on the system machines' states "HostNotReady", "PermanentError" and
// machine "Filter" with state "FilterIdle", and on the condition set "NrdyConds".
namespace GenericUtils
{
// The filters' triggers: two refused requests (answered) and one reported only.
constexpr int32_t FILTER_TRIGGERS[] = {12, 13, 14};
// The modules' range of not-ready indexes.
constexpr uint32_t NOT_READY_INDEX_FIRST = 8;
constexpr uint32_t NOT_READY_INDEX_LAST = 95;

// The condition joins "HostNotReady" and entry (index, condition, text, summaryBit) joins "NrdyConds";
// an index outside 8 to 95 is fatal.
void RegisterNotReadyCondition(const std::string& text, uint32_t condition, uint32_t index, int32_t summaryBit);
// The same without the range test.
void RegisterNotReadyConditionUnchecked(const std::string& text, uint32_t condition, uint32_t index,
                                        int32_t summaryBit);
// State "Filter" + name (all true {condition}) before "FilterIdle" of machine "Filter", and rules for
// triggers 12 and 13 (reply (0, replyCode)) and 14 that send 'V' eventNumber. The not-ready index, its
// text and the summary bit are taken and have no effect: callers register the not-ready entry apart.
void RegisterFilter(const std::string& name, uint32_t condition, int32_t replyCode, int32_t eventNumber,
                    int32_t notReadyIndex, const std::string& notReadyText, int32_t notReadySummaryBit);
// RegisterFilter with index 0, an empty text and summary bit -1.
void RegisterFilterDefault(const std::string& name, uint32_t condition, int32_t replyCode, int32_t eventNumber);
// The condition joins the one-true mask of "PermanentError", then RegisterFilter with the not-ready
// index and text and summary bit -1.
void RegisterPermanentError(const std::string& name, uint32_t condition, int32_t replyCode, int32_t eventNumber,
                            int32_t notReadyIndex, const std::string& notReadyText);
// RegisterPermanentError with index 0 and an empty text.
void RegisterPermanentErrorDefault(const std::string& name, uint32_t condition, int32_t replyCode, int32_t eventNumber);
}  // namespace GenericUtils
