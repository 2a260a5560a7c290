#include "ListCu.h"

#include "ListSignal.h"
#include "TavokSig.h"
#include "Trace.h"

#include <cstring>

namespace
{
TraceScope createScope("ListCuCreate");
TraceScope openScope("ListCuOpen");
TraceScope sendListScope("ListCuSendListToTavok");
TraceScope confirmationScope("ListCuConfirmationReceive");

// The shortest room for a cut line ("x...;").
constexpr int32_t MIN_CUT_ROOM = 6;

std::string header(char mark, uint32_t sequence, const std::string& title, uint32_t seconds)
{
    return TraceFormat("LI%c%04lu %s, %lu", mark, static_cast<unsigned long>(sequence), title.c_str(),
                       static_cast<unsigned long>(seconds));
}
}  // namespace

ListCu::ListCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
               int32_t maxOutstanding)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), maxOutstanding(maxOutstanding)
{
    TRACE_FLOW(createScope);
}

ListCu::~ListCu() = default;

void ListCu::handle(TavokSig* signal)
{
    TRACE_FLOW(confirmationScope);
    SignalHandle<TavokSig> confirmation(signal);
    if (outstanding > 0)
        --outstanding;
    if (!pendingUnits.empty())
    {
        SignalHandle<TavokSig> next = std::move(pendingUnits.front());
        pendingUnits.pop_front();
        sendToTavok(std::move(next));
    }
}

void ListCu::onOpen()
{
    TRACE_STREAM(openScope, 1, "ListCu opened sock=" << getSocketId() << " Tavok-OPEN");
}

void ListCu::onClose()
{
    pendingUnits.clear();
}

void ListCu::sendToTavok(SignalHandle<TavokSig> unit)
{
    ++outstanding;
    unit.release()->Send(getTavokPid());
}

void ListCu::sendOrQueue(TavokSig* unit)
{
    SignalHandle<TavokSig> held(unit);
    if (outstanding < static_cast<uint32_t>(maxOutstanding))
    {
        TRACE_STREAM(sendListScope, 1, "ListCu send sock=" << getSocketId() << " EventToTavok mode=NORMAL");
        sendToTavok(std::move(held));
        return;
    }
    TRACE_STREAM(sendListScope, 1, "ListCu ---- sock=" << getSocketId() << " store ListToTavok");
    pendingUnits.push_back(std::move(held));
}

bool ListCu::packLines(const ListSignal& signal, uint32_t& cursor, std::string& body, int32_t room) const
{
    const uint32_t count = signal.lineCount();
    int32_t space = room - 1;
    bool packed = false;
    while (cursor < count)
    {
        const std::string text = signal.line(cursor);
        if (text.empty())
        {
            // The end of the job's answer.
            ++cursor;
            return false;
        }
        if (static_cast<int64_t>(text.size()) + 1 <= space)
        {
            body += text + ";";
            space -= static_cast<int32_t>(text.size()) + 1;
            ++cursor;
            packed = true;
            continue;
        }
        if (packed)
            return true;
        // A line longer than a whole message goes out cut.
        ++cursor;
        if (space > 4)
            body += text.substr(0, static_cast<size_t>(space - 4)) + "...;";
        if (cursor >= count)
            return false;
        if (signal.line(cursor).empty())
        {
            ++cursor;
            return false;
        }
        return true;
    }
    return false;
}

void ListCu::sendList(const ListSignal& signal)
{
    const uint32_t count = signal.lineCount();
    const uint32_t seconds = signal.getStampSeconds();
    const int32_t outSize = getOutBufferSize();
    uint32_t cursor = 0;
    uint32_t sequence = 0;
    std::string title;
    while (cursor < count)
    {
        if (sequence == 0)
        {
            title = signal.line(cursor);
            ++cursor;
        }
        // The longest header of this message; a title that would leave no room for a line is cut.
        int32_t headerLength = static_cast<int32_t>(header(' ', sequence + 1, title, seconds).size()) + 1;
        const int32_t excess = headerLength - (outSize - MIN_CUT_ROOM);
        if (excess > 0)
        {
            title.resize(title.size() > static_cast<size_t>(excess) ? title.size() - static_cast<size_t>(excess) : 0);
            headerLength -= excess;
        }
        std::string body;
        const bool more = packLines(signal, cursor, body, outSize - headerLength - 1);
        std::string message;
        if (more)
        {
            ++sequence;
            message = header(' ', sequence, title, seconds) + "\n" + body;
        }
        else
        {
            const char mark = cursor >= count ? 'X' : 'E';
            // The header's line feed ends it also when no body follows.
            const uint32_t number = body.empty() && sequence == 0 ? 0 : sequence + 1;
            message = header(mark, number, title, seconds) + "\n" + body;
            sequence = 0;
        }
        message += "\n";

        auto* data = new uint8_t[message.size()];
        std::memcpy(data, message.data(), message.size());
        auto* unit = new TavokSig();
        unit->setKind(TavokSig::KIND_DATA);
        unit->setSid(getSocketId());
        unit->setData(data, static_cast<uint16_t>(message.size()), true);
        TRACE_STREAM(sendListScope, 1, "LICU: send Tavok::INDICATION");
        TRACE_STREAM(sendListScope, 1, "LICU: ----    '" << message << "'");
        sendOrQueue(unit);
    }
}
