// The histograms of a diagnosis process: their records, the two lines that mirror each in its buffer,
// and the deferred writes of the FLASH ones.
#include "BufDesc.h"
#include "DiagBufSignal.h"
#include "DiagKinds.h"
#include "DiagProcess.h"
#include "DiagTrace.h"
#include "HistogramRecord.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <algorithm>
#include <deque>

namespace
{
constexpr const char* HISTOGRAM_INFO = "DiagHist";
// A FLASH histogram's lines are written at most once in this time.
constexpr uint32_t FLASH_WRITE_SECONDS = 300;
constexpr uint32_t FLASH_WRITE_MS = FLASH_WRITE_SECONDS * 1000;
constexpr uint32_t HISTOGRAM_TIMER_COOKIE = 0;

std::deque<std::string> linesOf(BufDesc& buffer)
{
    std::deque<std::string> lines;
    buffer.copyEntries(lines);
    return lines;
}
}  // namespace

void DiagProcess::initHistogram(const BufferHistogramInitSignal& signal)
{
    const std::string& name = signal.getName();
    BufDesc* buffer = findBuffer(name);
    if (buffer == nullptr)
    {
        PANIC("Buffer not registered");
        return;
    }
    MutexLock guard(buffer->lock());
    const std::deque<std::string> lines = linesOf(*buffer);
    std::optional<HistogramRecord> restored;
    if (lines.size() >= 2)
    {
        // Lines read back from storage: two that do not match start the histogram afresh.
        if (std::count(lines[0].begin(), lines[0].end(), ',') != std::count(lines[1].begin(), lines[1].end(), ','))
            TRACE_PRINTF(diagProcessTrace(), 1, "Inconsistant length of ranges and values");
        else
            restored = HistogramRecord::restore(lines[0], lines[1], signal.getBounds());
    }
    if (restored)
        histograms.try_emplace(name, std::make_unique<HistogramRecord>(*restored));
    else
    {
        const auto now = static_cast<uint32_t>(OSUtil::GetTime());
        const HistogramRecord fresh(signal.getBounds(), now);
        buffer->enter({fresh.countsLine(now), signal.getSeconds(), signal.getSubSecond()});
        buffer->enter({fresh.boundsLine(), signal.getSeconds(), signal.getSubSecond()});
        histograms.try_emplace(name, std::make_unique<HistogramRecord>(fresh));
    }
    buffer->setInfoText(HISTOGRAM_INFO);
}

bool DiagProcess::handleHistogramSignal(BufferBaseSignal& signal, BufDesc& buffer)
{
    if (auto* header = signalCast<BufferHistogramHeaderSignal>(&signal))
    {
        MutexLock guard(buffer.lock());
        buffer.setInfoText(std::string(HISTOGRAM_INFO) + "," + header->getText());
        return true;
    }
    auto* enter = signalCast<BufferHistogramEnterSignal>(&signal);
    if (enter == nullptr && signalCast<BufferHistogramClearSignal>(&signal) == nullptr)
        return false;
    const auto found = histograms.find(signal.getName());
    if (found == histograms.end())
        return true;
    HistogramRecord& record = *found->second;
    if (enter != nullptr)
        record.count(enter->getValue());
    else
        record.clear();
    MutexLock guard(buffer.lock());
    if (buffer.getKind() != DIAG_FLASH ||
        static_cast<uint32_t>(OSUtil::GetTime()) > record.lastWrite + FLASH_WRITE_SECONDS)
    {
        writeHistogram(buffer, record);
        return true;
    }
    record.dirty = true;
    if (histogramTimer == nullptr)
        histogramTimer = OSUtil::SetTimer(FLASH_WRITE_MS, HISTOGRAM_TIMER_COOKIE, 1, nullptr);
    return true;
}

void DiagProcess::onHistogramTimer(uint32_t cookie)
{
    if (cookie != HISTOGRAM_TIMER_COOKIE)
        return;
    histogramTimer = nullptr;
    for (auto& [name, record] : histograms)
    {
        BufDesc* buffer = findBuffer(name);
        if (!record->dirty || buffer == nullptr)
            continue;
        MutexLock guard(buffer->lock());
        writeHistogram(*buffer, *record);
    }
}

void DiagProcess::writeHistogram(BufDesc& buffer, HistogramRecord& record)
{
    uint32_t milliseconds = 0;
    const auto seconds = static_cast<uint32_t>(OSUtil::GetTime(&milliseconds));
    record.lastWrite = seconds;
    record.dirty = false;
    // A buffer emptied meanwhile holds no bounds line: the record's own is written instead.
    const std::deque<std::string> lines = linesOf(buffer);
    const std::string bounds = lines.size() >= 2 ? lines[1] : record.boundsLine();
    buffer.enter({record.countsLine(seconds), seconds, milliseconds});
    buffer.enter({bounds, seconds, milliseconds});
}
