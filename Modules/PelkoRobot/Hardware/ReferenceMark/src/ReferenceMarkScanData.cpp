#include "ReferenceMarkScanData.h"

#include "DefaultFloatText.h"
#include "ReferenceMarkTrack.h"
#include "TextPlot.h"
#include "Trace.h"
#include "Vector3.h"

TraceScope referenceMarkScanDataTrace("ReferenceMarkScanData");

namespace
{
const std::string separator(40, '-');
const char* const trackSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t trackSymbolCount = 52;
}

ReferenceMarkScanData::ReferenceMarkScanData(uint32_t kind, const RobotCoordTrans_ReflectionSensorDetector& center,
                                             double radiusNominal)
    : mKind(kind), mCenter(center), mRadiusNominal(radiusNominal)
{
}

ReferenceMarkScanData::~ReferenceMarkScanData() = default;

char ReferenceMarkScanData::trackSymbol(size_t index)
{
    return trackSymbols[index % trackSymbolCount];
}

void ReferenceMarkScanData::addTrack(std::unique_ptr<ReferenceMarkTrack> track)
{
    mTracks.push_back(std::move(track));
    ++mTrackCountScanned;
    mTracksAdded = 1;
}

const std::vector<std::unique_ptr<ReferenceMarkTrack>>& ReferenceMarkScanData::tracks()
{
    updateAllEdges();
    return mTracks;
}

bool ReferenceMarkScanData::updateAllEdges()
{
    if (mTracksAdded == 0)
        return false;
    for (const std::unique_ptr<ReferenceMarkTrack>& track : mTracks)
        track->updateEdges();
    mTracksAdded = 0;
    // The next evaluation still recounts: a conversion asked for by the track list or the plot must
    // not leave the counts and the results as they were before the new tracks.
    mCountsStale = 1;
    return true;
}

bool ReferenceMarkScanData::evaluate()
{
    const bool converted = updateAllEdges();
    if (!converted && mCountsStale == 0)
        return false;
    mTrackCountHit = 0;
    mPointCountTotal = 0;
    for (const std::unique_ptr<ReferenceMarkTrack>& track : mTracks)
    {
        const int32_t points = track->pointCount();
        if (points > 0)
            ++mTrackCountHit;
        mPointCountTotal += points;
    }
    mCountsStale = 0;
    return true;
}

std::string ReferenceMarkScanData::paramsText()
{
    return "ReferenceMarkScanData: params: Center=" + mCenter.toString("") + "\n RadiusNominal=" +
           DefaultFloatText(mRadiusNominal);
}

// The texts recount through the virtual evaluation: a recount of the base alone would take the news of
// added tracks from the scan kind's own evaluation, whose results would then stay as they were.
std::string ReferenceMarkScanData::measText()
{
    evaluate();
    return std::string("ReferenceMarkScanData: meas: ") + " TrackCount_Scanned=" + std::to_string(mTrackCountScanned) +
           ", TrackCount_Hit=" + std::to_string(mTrackCountHit) + ", PointCountTotal=" +
           std::to_string(mPointCountTotal) + ", hit=" + (hit ? "YES" : "NO");
}

std::string ReferenceMarkScanData::measuredTracksText()
{
    evaluate();
    std::string text = std::string("ReferenceMarkScanData: measured tracks:\nidx,symbol: ") +
                       ReferenceMarkTrack::csvHeader();
    for (size_t i = 0; i < mTracks.size(); ++i)
        text += "\n" + std::to_string(i) + "," + trackSymbol(i) + ": " + mTracks[i]->toCsv();
    return text;
}

std::string ReferenceMarkScanData::lastMeasuredTrackText()
{
    evaluate();
    std::string text = std::string("ReferenceMarkScanData: last measured track:\nidx,symbol: ") +
                       ReferenceMarkTrack::csvHeader() + "\n";
    if (mTracks.empty())
        return text + "n/a";
    const size_t last = mTracks.size() - 1;
    return text + std::to_string(last) + "," + trackSymbol(last) + ": " + mTracks[last]->toCsv();
}

void ReferenceMarkScanData::traceParams()
{
    TRACE_STREAM(referenceMarkScanDataTrace, 1, separator);
    TRACE_STREAM(referenceMarkScanDataTrace, 1, paramsText());
    TRACE_STREAM(referenceMarkScanDataTrace, 1, measText());
}

void ReferenceMarkScanData::traceLastTrack()
{
    TRACE_STREAM(referenceMarkScanDataTrace, 2, separator);
    TRACE_STREAM(referenceMarkScanDataTrace, 2, lastMeasuredTrackText());
    TRACE_STREAM(referenceMarkScanDataTrace, 2, measText());
}

void ReferenceMarkScanData::traceAll()
{
    TRACE_STREAM(referenceMarkScanDataTrace, 1, separator);
    TRACE_STREAM(referenceMarkScanDataTrace, 2, measuredTracksText());
    TRACE_STREAM(referenceMarkScanDataTrace, 1, measText());
    traceGraph();
}

std::unique_ptr<TextPlot> ReferenceMarkScanData::buildGraph()
{
    updateAllEdges();
    auto plot = std::make_unique<TextPlot>();
    plot->SetSize(100, 32);
    plot->SetDotFill(true);
    const auto addAt = [&](const PhysPosYTZ& joint, const std::string& marker) {
        PhysPosXYZ xyz;
        mCenter.translateToXYZ(joint, xyz, false);
        const Vector3 millimetres = xyz.toVector();
        plot->AddPoint(millimetres.X, millimetres.Y, marker);
    };
    for (size_t i = 0; i < mTracks.size(); ++i)
    {
        ReferenceMarkTrack& track = *mTracks[i];
        const std::string symbol(1, trackSymbol(i));
        if (track.staticReflectionStart())
            addAt(track.start(), "+" + symbol);
        for (const ReflectionEdge& edge : track.edges())
            addAt(edge.joint, (edge.rising ? "@" : "|") + symbol);
        if (track.staticReflectionEnd())
            addAt(track.end(), "-" + symbol);
    }
    const Vector3 center = mCenter.xyz().toVector();
    plot->AddPoint(center.X, center.Y, "#");
    return plot;
}

std::string ReferenceMarkScanData::graphLegendText()
{
    return "#: Begin of scan at " + mCenter.xyz().toString() +
           "\n+x: start, -x: end with static reflection of track x=a...zA...Z"
           "\n@x: rising, |x: falling edge of reflection-transient on track x=a...zA...Z";
}

void ReferenceMarkScanData::traceGraph()
{
    TRACE_STREAM(referenceMarkScanDataTrace, 1, "ReferenceMarkScanData: graph of scan measurement data");
    TRACE_STREAM(referenceMarkScanDataTrace, 1, graphLegendText());
    TRACE_STREAM(referenceMarkScanDataTrace, 1, buildGraph()->GetText());
}
