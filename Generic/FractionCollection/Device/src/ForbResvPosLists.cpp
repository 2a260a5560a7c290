#include "ForbResvPosLists.h"

#include <algorithm>
#include <limits>

#include "EventController.h"
#include "FC_ForbiddenReserved.h"
#include "FC_PackCursor.h"
#include "ForbResvPosList.h"
#include "NVRAMHandler.h"
#include "Trace.h"

namespace
{
TraceScope listScope("ForbResvPosList");

constexpr int32_t EVENT_TYPE = 'V';
constexpr int32_t RESERVED_CHANGED_EVENT = 4775;
constexpr int32_t FORBIDDEN_CHANGED_EVENT = 4774;
}  // namespace

ForbResvPosLists::ForbResvPosLists(int32_t kind) : listKind(kind) {}

ForbResvPosLists::~ForbResvPosLists() = default;

void ForbResvPosLists::setItems(const std::vector<int32_t>& handles)
{
    items = handles;
}

uint32_t ForbResvPosLists::capacity() const
{
    return ITEM_SIZE * static_cast<uint32_t>(std::max<size_t>(items.size(), 1));
}

int32_t ForbResvPosLists::addFromArguments(const int32_t (&arguments)[ARGUMENT_COUNT])
{
    const auto listNumber = static_cast<int16_t>(arguments[0]);
    const int32_t type = arguments[1];
    int32_t row = 0;
    int32_t column = 0;
    int32_t toCol = 0;
    switch (type)
    {
    case FC_ForbiddenReserved::AREA:
        if (arguments[5] != 0 || arguments[7] != 0 || arguments[6] <= 0 || arguments[8] <= 0)
            return ANSWER_REFUSED;
        column = arguments[6];
        toCol = arguments[8];
        break;
    case FC_ForbiddenReserved::ROW:
        if (arguments[6] != 0)
            return ANSWER_REFUSED;
        row = arguments[5];
        break;
    case FC_ForbiddenReserved::COLUMN:
        if (arguments[5] != 0)
            return ANSWER_REFUSED;
        column = arguments[6];
        break;
    case FC_ForbiddenReserved::POSITION:
        row = arguments[5];
        column = arguments[6];
        break;
    case FC_ForbiddenReserved::UNIT: break;
    default: return ANSWER_REFUSED;
    }
    const int32_t answer =
        addForbiddenPosition(listNumber, type, arguments[2], arguments[3], arguments[4], row, column, 0, toCol);
    if (answer == ANSWER_DONE)
    {
        sendChangeEvent();
        save();
    }
    return answer;
}

int32_t ForbResvPosLists::addForbiddenPosition(int16_t listNumber, int32_t addressType, int32_t tray, int32_t rack,
                                               int32_t unit, int32_t row, int32_t column, int32_t toRow,
                                               int32_t toCol)
{
    std::unique_ptr<FC_ForbiddenReserved> entry =
        FC_ForbiddenReserved::make(listKind, addressType, tray, rack, unit, row, column, toRow, toCol);
    const bool newList = lists.find(listNumber) == lists.end();
    // No entry names nothing.
    if (entry == nullptr)
        return ANSWER_REFUSED;
    if (!isSpaceForAdditionalEntry(addressType, newList))
    {
        TRACE_STREAM(listScope, 1, "FractionCollector::addForbiddenPosition(): error FULL");
        return ANSWER_FULL;
    }
    auto& list = lists[listNumber];
    if (newList)
        list = std::make_unique<ForbResvPosList>(listNumber, listKind);
    const std::string text = entry->readableText();
    list->append(std::move(entry));
    TRACE_STREAM(listScope, 1,
                 "FractionCollector::addForbiddenPosition(): "
                     << (listKind == FC_ForbiddenReserved::RESERVED ? "Reserved" : "Forbidden") << "PosList #"
                     << listNumber << "\n    " << text);
    return ANSWER_DONE;
}

int32_t ForbResvPosLists::storedSize() const
{
    int32_t size = 0;
    FC_PackCursor none(nullptr, nullptr);
    for (const auto& list : lists)
        (void)list.second->pack(FC_ForbiddenReserved::PACK_SIZE, none, size);
    return size;
}

bool ForbResvPosLists::isSpaceForAdditionalEntry(int32_t addressType, bool newList) const
{
    const int32_t needed =
        storedSize() + FC_ForbiddenReserved::storedSize(addressType) + (newList ? ForbResvPosList::HEADER_SIZE : 0);
    TRACE_STREAM(listScope, 2,
                 "FractionCollector::isSpaceForAdditionalEntry(): neededSpace " << needed << " maxSpace "
                                                                                << capacity());
    return needed <= static_cast<int32_t>(capacity());
}

void ForbResvPosLists::clear(int16_t listNumber)
{
    const size_t before = lists.size();
    if (listNumber == 0)
        lists.clear();
    else
        lists.erase(listNumber);
    removedSinceSave = removedSinceSave || lists.size() != before;
    sendChangeEvent();
    save();
}

bool ForbResvPosLists::covers(const FractionCollectionPositions& table,
                              const FractionCollectionPosition& position) const
{
    auto found = lists.find(static_cast<int16_t>(activeList));
    return found != lists.end() && found->second->covers(table, position);
}

void ForbResvPosLists::save()
{
    const bool changed =
        removedSinceSave || std::any_of(lists.begin(), lists.end(), [](const auto& list) { return !list.second->isSaved(); });
    if (!changed || items.empty() || !NVRAMHandler::exists())
        return;
    std::vector<uint8_t> area(capacity(), 0);
    FC_PackCursor cursor(area.data(), area.data() + area.size());
    int32_t unused = 0;
    for (const auto& list : lists)
        (void)list.second->pack(FC_ForbiddenReserved::PACK_WRITE, cursor, unused);
    NVRAMHandler* handler = NVRAMHandler::instanceForCore();
    bool written = true;
    for (size_t item = 0; item < items.size(); ++item)
        written = handler->write(items[item], area.data() + item * ITEM_SIZE, ITEM_SIZE) && written;
    // What the memory did not take is written again at the next save.
    if (!written)
        return;
    for (const auto& list : lists)
        list.second->setSaved();
    removedSinceSave = false;
}

void ForbResvPosLists::load()
{
    if (items.empty() || !NVRAMHandler::exists())
        return;
    std::vector<uint8_t> area(capacity(), 0);
    NVRAMHandler* handler = NVRAMHandler::instanceForCore();
    for (size_t item = 0; item < items.size(); ++item)
        (void)handler->read(items[item], area.data() + item * ITEM_SIZE, ITEM_SIZE);
    lists.clear();
    FC_PackCursor cursor(area.data(), area.data() + area.size());
    uint8_t byte = 0;
    int32_t number = 0;
    int32_t unused = 0;
    while (cursor.peekByte(byte) && byte != 0 && cursor.peek16(1, number))
    {
        auto list = std::make_unique<ForbResvPosList>(static_cast<int16_t>(number), listKind);
        const bool complete = list->pack(FC_ForbiddenReserved::PACK_READ, cursor, unused);
        list->setSaved();
        // A second list of a number already read (only a damaged area holds one) is dropped.
        auto& slot = lists[list->getListNumber()];
        if (slot == nullptr)
            slot = std::move(list);
        if (!complete)
            break;
    }
    removedSinceSave = false;
}

std::vector<std::string> ForbResvPosLists::queryLines(const std::string& name, bool numbered, int64_t number) const
{
    TRACE_STREAM(listScope, 2, "DeviceFractionCollection::listReservedForbiddenPositionsLists(): " << name);
    std::vector<std::string> lines{numbered ? name + std::to_string(number) : name};
    if (number >= std::numeric_limits<int16_t>::min() && number <= std::numeric_limits<int16_t>::max())
        for (const auto& list : lists)
        {
            if (number != 0 && list.first != number)
                continue;
            for (const auto& entry : list.second->getEntries())
                lines.push_back(entry->commandText(list.first));
        }
    lines.emplace_back();
    return lines;
}

std::string ForbResvPosLists::readableText(const std::string& header) const
{
    std::string text = header;
    for (const auto& list : lists)
    {
        text += " list #" + std::to_string(list.first) + ":\n";
        const auto& entries = list.second->getEntries();
        if (entries.empty())
        {
            text += " is EMPTY\n";
            continue;
        }
        for (const auto& entry : entries)
            text += "    " + entry->readableText() + "\n";
        text += "\n";
    }
    return text;
}

void ForbResvPosLists::sendChangeEvent() const
{
    EventController::sendEvent(EVENT_TYPE, listKind == FC_ForbiddenReserved::RESERVED ? RESERVED_CHANGED_EVENT
                                                                                       : FORBIDDEN_CHANGED_EVENT,
                               0);
}
