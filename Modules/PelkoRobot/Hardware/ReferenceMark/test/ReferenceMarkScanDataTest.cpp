/*
 * Tests the common scan data and its tracks: their texts, the delayed counting, the graph, the
 * trace levels and the handover of tracks from the active slot. Most tests build tracks with
 * TrackWithEdges, hand them over with addTrack and compare exact texts. Counts and converted edges
 * lag behind raw edges until an evaluation runs, directly or through a text, so the order of calls
 * inside a test matters. The last test runs a second thread in the role of the sensor.
 */
#include "ReferenceMarkActiveTrack.h"
#include "ReferenceMarkScanData.h"
#include "ReferenceMarkTrack.h"
#include "ScanTestSupport.h"
#include "TextPlot.h"

#include <atomic>
#include <thread>

namespace
{
// Counts of the motors for y 100 um and about theta 10 deg (9.99998 deg back, in single precision).
constexpr int32_t Y_100 = -164;
constexpr int32_t THETA_10 = -91022;

// Edges alternate and start with a rising one, so 3 edges are rising, falling, rising. All lie at
// the same position. The direction is set first because an edge takes over the one in force when
// it is added.
std::unique_ptr<ReferenceMarkTrack> TrackWithEdges(int32_t edges)
{
    auto track = std::make_unique<ReferenceMarkTrack>(PhysPosYTZ(1000, 5), PhysPosYTZ(2000, 15));
    track->setDirection(-1);
    for (int32_t i = 0; i < edges; ++i)
        track->addRawEdge(i % 2 == 0, THETA_10, Y_100);
    return track;
}
}  // namespace

TEST(ReferenceMarkScanDataTest, ATrackPrintsItsCountFlagsAndEdgesInTheirDirections)
{
    ReferenceMarkTrack track(PhysPosYTZ(1000, 5), PhysPosYTZ(2000, 15.5));
    track.setStaticReflectionStart(true);
    track.setDirection(-1);
    track.addRawEdge(true, THETA_10, Y_100);
    track.setDirection(1);
    // The direction changed between the two edges, so the text must show CCW for the first and CW
    // for the second.
    track.addRawEdge(false, THETA_10, Y_100);
    EXPECT_EQ(track.toCsv(), "2,1000,5,+,2000,15.5,_, CCW,@,100,9.99998, CW,|,100,9.99998");
    EXPECT_EQ(track.rawEdges()[0].direction, -1);
    // edges() holds what the last conversion produced; the toCsv call above has made it.
    EXPECT_EQ(track.edges()[1].joint.poseSelector, POSE_YT_SPECIFIC);
    track.setStaticReflectionEnd(true);
    track.setEnd(PhysPosYTZ(3000, 20));
    // Only the end position and its flag changed, so the edge part must come out as before.
    EXPECT_EQ(track.toCsv(), "2,1000,5,+,3000,20,-, CCW,@,100,9.99998, CW,|,100,9.99998");
    EXPECT_STREQ(ReferenceMarkTrack::csvHeader(),
                 "point_count,y_start,theta_start,refl_start[+,_],y_end,theta_end,refl_end[-,_] ( ,dir[CCW/CW},type[@,|],y,theta )*");
}

TEST(ReferenceMarkScanDataTest, CountsAreBroughtUpToDateOnlyWhenTracksCome)
{
    ReferenceMarkScanData scan(ReferenceMarkScanData::KIND_PLAIN, NominalMark(), 4000.0);
    EXPECT_EQ(scan.kind(), 0u);
    EXPECT_EQ(scan.radiusNominal(), 4000.0);
    EXPECT_EQ(scan.center().ytz().y, 150000.0);
    // The first evaluation reports work even without tracks; the second finds nothing new and
    // returns false.
    EXPECT_TRUE(scan.evaluate());
    EXPECT_FALSE(scan.evaluate());

    scan.addTrack(TrackWithEdges(3));
    scan.addTrack(TrackWithEdges(0));
    // The text evaluates by itself: of two tracks only the one with edges counts as hit, with its
    // 3 points. The evaluate call after it therefore has nothing left to do.
    EXPECT_EQ(scan.measText(),
              "ReferenceMarkScanData: meas:  TrackCount_Scanned=2, TrackCount_Hit=1, PointCountTotal=3, hit=NO");
    EXPECT_FALSE(scan.evaluate());
    // An edge that comes to a track already handed over is counted once tracks come again.
    scan.tracks()[1]->addRawEdge(true, THETA_10, Y_100);
    // Only addTrack makes an evaluation due. The late edge is stored in its track, but the hit
    // count stays 1 and the edge stays unconverted.
    EXPECT_FALSE(scan.evaluate());
    EXPECT_EQ(scan.trackCountHit(), 1);
    EXPECT_TRUE(scan.tracks()[1]->edges().empty());
    scan.addTrack(TrackWithEdges(0));
    // Tracks read before the evaluation leave it the recount.
    EXPECT_EQ(scan.tracks().size(), 3u);
    EXPECT_TRUE(scan.evaluate());
    // The recount covers all tracks, not just the new one: tracks 0 and 1 now have edges, which
    // gives 2 hits and 3 + 1 = 4 points.
    EXPECT_EQ(scan.trackCountHit(), 2);
    // The hit flag goes straight into the text and needs no evaluation.
    scan.hit = 1;
    EXPECT_EQ(scan.measText(),
              "ReferenceMarkScanData: meas:  TrackCount_Scanned=3, TrackCount_Hit=2, PointCountTotal=4, hit=YES");
    EXPECT_EQ(scan.tracks()[1]->edges().size(), 1u);
}

TEST(ReferenceMarkScanDataTest, TrackListsNameEachTrackBySymbol)
{
    ReferenceMarkScanData scan(ReferenceMarkScanData::KIND_PLAIN, NominalMark(), 4000.0);
    const std::string heading = std::string("ReferenceMarkScanData: last measured track:\nidx,symbol: ") +
                                ReferenceMarkTrack::csvHeader() + "\n";
    // Without tracks the last-track text ends in n/a, while the full list is just its heading.
    EXPECT_EQ(scan.lastMeasuredTrackText(), heading + "n/a");
    EXPECT_EQ(scan.measuredTracksText(),
              std::string("ReferenceMarkScanData: measured tracks:\nidx,symbol: ") + ReferenceMarkTrack::csvHeader());

    // There are 52 symbols, a to z and then A to Z, so 53 tracks are the fewest that wrap round:
    // index 52 is named a again. Only that track has edges, which tells its line from that of
    // index 0.
    for (int32_t i = 0; i < 53; ++i)
        scan.addTrack(TrackWithEdges(i == 52 ? 2 : 0));
    EXPECT_EQ(scan.lastMeasuredTrackText(), heading + "52,a: 2,1000,5,_,2000,15,_, CCW,@,100,9.99998, CCW,|,100,9.99998");
    const std::string all = scan.measuredTracksText();
    // The leading line break ties each pattern to the start of a line, so an index cannot match
    // inside a longer one.
    for (const char* line : {"\n0,a: 0,", "\n25,z: 0,", "\n26,A: 0,", "\n51,Z: 0,", "\n52,a: 2,"})
        EXPECT_NE(all.find(line), std::string::npos) << line;
}

TEST(ReferenceMarkScanDataTest, TheGraphShowsTracksEdgesAndTheBeginOfTheScan)
{
    ReferenceMarkScanData scan(ReferenceMarkScanData::KIND_PLAIN, NominalMark(), 4000.0);
    auto track = TrackWithEdges(1);
    track->setStaticReflectionStart(true);
    track->setStaticReflectionEnd(true);
    scan.addTrack(std::move(track));
    const std::string plot = scan.buildGraph()->GetText();
    // The plot is scaled to its points: the start lies on the right edge, where only its sign fits.
    for (const char* marker : {"#", "+", "-a", "@a"})
        EXPECT_NE(plot.find(marker), std::string::npos) << marker << "\n" << plot;
    EXPECT_NE(plot.find('.'), std::string::npos);
    EXPECT_EQ(scan.graphLegendText(), "#: Begin of scan at " + scan.center().xyz().toString() +
                                          "\n+x: start, -x: end with static reflection of track x=a...zA...Z"
                                          "\n@x: rising, |x: falling edge of reflection-transient on track x=a...zA...Z");
    EXPECT_EQ(scan.paramsText(), "ReferenceMarkScanData: params: Center=" + scan.center().toString("") +
                                     "\n RadiusNominal=4000");
}

TEST(ReferenceMarkScanDataTest, TracesGoToTheScopeAtTheirLevels)
{
    ReferenceMarkScanData scan(ReferenceMarkScanData::KIND_PLAIN, NominalMark(), 4000.0);
    scan.addTrack(TrackWithEdges(2));
    {
        AsyncTraceLines lines({"ReferenceMarkScanData"}, TraceScope::ASYNC | TraceScope::LEVEL1);
        scan.traceParams();
        scan.traceLastTrack();
        scan.traceAll();
        const std::vector<std::string> got = lines.Lines();
        // Stops the test before the indexing below if too few entries came. Each entry is a whole
        // message, so the legend with its line breaks is one entry.
        ASSERT_GE(got.size(), 7u);
        EXPECT_EQ(got[0], std::string(40, '-'));
        EXPECT_EQ(got[1], scan.paramsText());
        EXPECT_EQ(got[2], scan.measText());
        // The last track's lines are of level 2, the track list as well.
        EXPECT_EQ(got[3], std::string(40, '-'));
        EXPECT_EQ(got[4], scan.measText());
        EXPECT_EQ(got[5], "ReferenceMarkScanData: graph of scan measurement data");
        EXPECT_EQ(got[6], scan.graphLegendText());
    }
    // The first capture ended with its block, so this one holds only what traceLastTrack sends at
    // level 2.
    AsyncTraceLines lines({"ReferenceMarkScanData"}, TraceScope::ASYNC | TraceScope::LEVEL2);
    scan.traceLastTrack();
    const std::vector<std::string> got = lines.Lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], scan.lastMeasuredTrackText());
}

// The sensor's interrupt feeds edges while the executing thread makes tracks active, changes their
// direction and hands them to the scan data: every edge the slot took is in exactly one track that was
// handed over, and nothing reaches a track once it was taken back.
TEST(ReferenceMarkScanDataTest, EdgesOfTheSensorGoOnlyIntoTheActiveTrack)
{
    ReferenceMarkActiveTrack slot;
    // An empty slot refuses the edge and says so, which is what lets the sensor thread count only
    // the edges that were taken.
    EXPECT_FALSE(slot.addRawEdge(true, 1, 2));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> taken{0};
    std::thread sensor([&] {
        for (int32_t i = 0; !stop.load(); ++i)
            if (slot.addRawEdge(i % 2 == 0, i, -i))
                taken.fetch_add(1);
    });
    ReferenceMarkScanData scan(ReferenceMarkScanData::KIND_PLAIN, NominalMark(), 4000.0);
    std::vector<int32_t> countsAtRelease;
    for (int32_t i = 0; i < 200; ++i)
    {
        // The slot is empty at the start of each round because release emptied it in the round
        // before, so no earlier track comes back.
        EXPECT_EQ(slot.activate(std::make_unique<ReferenceMarkTrack>(PhysPosYTZ(), PhysPosYTZ())), nullptr);
        slot.active()->setDirection(-1);
        std::this_thread::yield();
        slot.active()->setDirection(1);
        std::unique_ptr<ReferenceMarkTrack> done = slot.release();
        ASSERT_NE(done, nullptr);
        // The count is noted at the moment of release; comparing it again at the end would reveal
        // an edge that reached the track later.
        countsAtRelease.push_back(done->pointCount());
        scan.addTrack(std::move(done));
    }
    stop.store(true);
    // The thread must have ended before the totals are compared, since until then it may still
    // raise taken.
    sensor.join();
    EXPECT_EQ(slot.release(), nullptr);
    int64_t total = 0;
    const auto& tracks = scan.tracks();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        EXPECT_EQ(tracks[i]->pointCount(), countsAtRelease[i]) << i;
        total += tracks[i]->pointCount();
    }
    EXPECT_EQ(total, taken.load());
}
