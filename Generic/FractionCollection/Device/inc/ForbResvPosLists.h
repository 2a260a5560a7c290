#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ForbResvPosList;
class FractionCollectionPosition;
class FractionCollectionPositions;

// The numbered reserved (or forbidden) lists of a fraction-collection device, the number of the active
// one and their non-volatile area: 120 bytes per item, saved whole after every change (so that the
// memory's own save at the program's end keeps them) and loaded once at start-up. Used on the thread of
// the device's process.
class ForbResvPosLists
{
public:
    static constexpr uint32_t ITEM_SIZE = 120;
    static constexpr int32_t ANSWER_DONE = 0;
    static constexpr int32_t ANSWER_FULL = 10;
    static constexpr int32_t ANSWER_REFUSED = 502;
    static constexpr int32_t ARGUMENT_COUNT = 9;

    explicit ForbResvPosLists(int32_t listKind);
    ~ForbResvPosLists();
    ForbResvPosLists(const ForbResvPosLists&) = delete;
    ForbResvPosLists& operator=(const ForbResvPosLists&) = delete;

    // The non-volatile items of the area, in order; the capacity is one item's size each (at least one).
    void setItems(const std::vector<int32_t>& handles);
    uint32_t capacity() const;

    // The ADD instruction's nine arguments: list number, address type, tray, rack, unit and the four
    // values by type. 0, 10 (full) or 502 (inconsistent values or a type without entries); 0 sends the
    // kind's change event and saves.
    int32_t addFromArguments(const int32_t (&arguments)[ARGUMENT_COUNT]);
    int32_t addForbiddenPosition(int16_t listNumber, int32_t addressType, int32_t tray, int32_t rack, int32_t unit,
                                 int32_t row, int32_t column, int32_t toRow, int32_t toCol);
    bool isSpaceForAdditionalEntry(int32_t addressType, bool newList) const;
    // Removes list number, or every list for 0; sends the kind's change event and saves.
    void clear(int16_t listNumber);
    void setActiveList(uint16_t number) { activeList = number; }
    uint16_t getActiveList() const { return activeList; }
    // Whether the active list covers the (installed, row/column) position.
    bool covers(const FractionCollectionPositions& table, const FractionCollectionPosition& position) const;

    // Writes the items when a list changed since the last save or load; a list stays unsaved while the
    // memory refuses an item.
    void save();
    void load();

    // The list query: the name line (with the number for a numbered query), the entries' ADD texts of the
    // lists asked for, an empty line. A numbered query outside the 16-bit range names no list.
    std::vector<std::string> queryLines(const std::string& name, bool numbered, int64_t number) const;
    // " list #n:\n" and the entries' readable texts per list, after the header.
    std::string readableText(const std::string& header) const;
    const std::map<int16_t, std::unique_ptr<ForbResvPosList>>& getLists() const { return lists; }

private:
    void sendChangeEvent() const;
    int32_t storedSize() const;

    const int32_t listKind;
    uint16_t activeList = 0;
    std::vector<int32_t> items;
    std::map<int16_t, std::unique_ptr<ForbResvPosList>> lists;
    // A list was removed since the last save: the stored area no longer holds what the lists are.
    bool removedSinceSave = false;
};
