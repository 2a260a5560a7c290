#include "CanTraceFilter.h"

#include "CanTraceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
VeltoMessage Undirected(uint32_t channel, uint32_t node)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, false, node, VELTO_NO_DESTINATION);
    return message;
}
} // namespace

TEST(CanTraceFilter, AMessagePassesWhenItsChannelNodeAndDestinationAreOpen)
{
    const VeltoMessage segment = TraceMessage(9, 3, 5, VELTO_B_SEG_ONE);
    const VeltoMessage end = TraceMessage(9, 3, 5, VELTO_B_END_ONE);
    const VeltoMessage allSegment = TraceMessage(9, 3, VELTO_NO_DESTINATION, VELTO_B_SEG_ALL);
    const VeltoMessage toAll = Undirected(9, 3);
    const VeltoMessage request = Undirected(0, VELTO_NMT_NNR);
    VeltoMessage alive;
    VeltoMsgBuild(alive, 0, true, 3, VELTO_NO_DESTINATION);
    struct Case
    {
        const char* what;
        std::function<void(CanTraceFilter&)> change;
        bool segment, end, allSegment, toAll, request, alive;
    } cases[] = {
        {"all open", [](CanTraceFilter&) {}, true, true, true, true, true, true},
        {"segments hidden", [](CanTraceFilter& f) { f.SetSegments(false); }, false, true, false, true, true, true},
        {"channel 9 closed", [](CanTraceFilter& f) { f.SetChannel(9, false); }, false, false, false, false, true, true},
        {"node 3 closed", [](CanTraceFilter& f) { f.SetNode(3, false); }, false, false, false, false, true, false},
        {"destination 5 closed", [](CanTraceFilter& f) { f.SetDestination(5, false); }, false, false, true, true, true,
         true},
        {"every destination closed", [](CanTraceFilter& f) { f.SetAllDestinations(false); }, false, false, true, true,
         true, true},
        {"every node closed but 3",
         [](CanTraceFilter& f) {
             f.SetAllNodes(false);
             f.SetNode(3, true);
         },
         true, true, true, true, true, true},
        {"every channel closed but 0",
         [](CanTraceFilter& f) {
             f.SetAllChannels(false);
             f.SetChannel(0, true);
         },
         false, false, false, false, true, true},
        {"numbers out of range change nothing",
         [](CanTraceFilter& f) {
             f.SetChannel(16, false);
             f.SetNode(31, false);
             f.SetDestination(40, false);
         },
         true, true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CanTraceFilter filter;
        filter.OpenAll();
        c.change(filter);
        EXPECT_EQ(c.segment, filter.Passes(segment));
        EXPECT_EQ(c.end, filter.Passes(end));
        EXPECT_EQ(c.allSegment, filter.Passes(allSegment));
        EXPECT_EQ(c.toAll, filter.Passes(toAll));
        EXPECT_EQ(c.request, filter.Passes(request));
        EXPECT_EQ(c.alive, filter.Passes(alive));
    }
    // Before the filters are opened nothing passes.
    EXPECT_FALSE(CanTraceFilter().Passes(toAll));
}
