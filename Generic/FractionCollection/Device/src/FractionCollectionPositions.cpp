/*
 * Keeps a model of the installed trays, racks, units and positions in step with configuration
 * messages, and answers lookups and volume resets on it. A message changes an ordered map of trays
 * keyed by tray number, and may also move one of the special positions, which live in a separate
 * array. Lookups walk from tray to rack to unit to position and give a null pointer once a level
 * is missing. The finders hand out raw pointers to objects owned by the map, so a pointer must not
 * outlive a message that removes or re-adds its tray.
 */
#include "FractionCollectionPositions.h"

#include "EventController.h"
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionRack.h"
#include "FractionCollectionTray.h"
#include "FractionCollectionUnit.h"
#include "Trace.h"

namespace
{
TraceScope& positionScope = FractionCollectionPosition::traceScope();

// The kinds are the first value that getConfig() delivers, and select the case in
// processTrayConfigurationChanged().
constexpr int32_t KIND_LIMITS = 1;
constexpr int32_t KIND_REMOVE_TRAY = 10;
constexpr int32_t KIND_REMOVE_RACK = 11;
constexpr int32_t KIND_REMOVE_UNIT = 12;
constexpr int32_t KIND_ADD_TRAY = 13;
constexpr int32_t KIND_ADD_RACK = 14;
constexpr int32_t KIND_ADD_UNIT = 15;
// Results of the zero...Volume(s) methods, which return 0 on success. The tray, rack and unit
// codes name the first level that was not found on the way down.
constexpr int32_t TRAY_MISSING = 5;
constexpr int32_t RACK_MISSING = 7;
constexpr int32_t UNIT_MISSING = 8;
constexpr int32_t POSITION_MISSING = 9;
// Base of the specials array: a use u is stored at index u - FIRST_SPECIAL, so HOME_POS sits at
// index 0.
constexpr int32_t FIRST_SPECIAL = FractionCollectionPosition::HOME_POS;

void zeroUnit(const FractionCollectionUnit& unit)
{
    // The result of each zeroVolume() is dropped, so one position cannot stop the rest from being
    // zeroed.
    unit.forEachPosition([](FractionCollectionPosition& position) { (void)position.zeroVolume(); });
}

void zeroRack(const FractionCollectionRack& rack)
{
    for (const auto& unit : rack.getUnits())
        zeroUnit(*unit.second);
}

void zeroTray(const FractionCollectionTray& tray)
{
    for (const auto& rack : tray.getRacks())
        zeroRack(*rack.second);
}
}  // namespace

FractionCollectionPositions::FractionCollectionPositions()
{
    // Fills every slot up front, so that specialPosition() has an entry to return before a message
    // has placed that position.
    for (int32_t use = FIRST_SPECIAL; use <= FractionCollectionPosition::LAST_SPECIAL_POS; ++use)
        specials[use - FIRST_SPECIAL] =
            FractionCollectionPosition(use == FractionCollectionPosition::HOME_POS ? -1 : 0, 1, 1, 1, 1, use);
}

FractionCollectionPositions::~FractionCollectionPositions() = default;

// Applies one change to the tray map, then lets the same message move a special position.
void FractionCollectionPositions::processTrayConfigurationChanged(const FractionBedConfigurationSig& message)
{
    int32_t kind = 0;
    int32_t tray = 0;
    int32_t rack = 0;
    int32_t unit = 0;
    message.getConfig(kind, tray, rack, unit);
    bool changed = true;
    switch (kind)
    {
    case KIND_LIMITS:
        // The limits are only stored here and trays already in the map are not touched. maxRack is
        // handed to trays that addTray() builds later, and maxTray bounds the search in
        // nextTray().
        maxTray = tray;
        maxRack = rack;
        break;
    // Erasing a tray destroys it through its unique_ptr. An unknown number erases nothing.
    case KIND_REMOVE_TRAY: trays.erase(tray); break;
    case KIND_REMOVE_RACK:
        if (FractionCollectionTray* found = trayAt(tray))
            found->removeRack(rack);
        break;
    case KIND_REMOVE_UNIT:
        // Removal never creates a level: if the tray or rack is missing, nothing happens, though
        // the message still counts as a change and is traced.
        if (FractionCollectionTray* found = trayAt(tray))
            if (FractionCollectionRack* foundRack = found->findRack(rack))
                foundRack->removeUnit(unit);
        break;
    case KIND_ADD_TRAY: addTray(tray); break;
    // Adding a rack creates its tray on demand, so a rack message may arrive before the one for
    // its tray.
    case KIND_ADD_RACK: existingOrNewTray(tray)->addRack(rack); break;
    case KIND_ADD_UNIT: addUnit(message); break;
    default: changed = false; break;
    }
    if (changed)
        TRACE_STREAM(positionScope, 2, "processTrayConfigurationChanged():\n" << toString());
    // Runs for every kind, also for one that the switch does not know, because the special use
    // travels in the message's own usedAs field.
    updateSpecialPosition(message);
}

// Creates the missing levels above the unit, hands the new unit to its rack, and then uses the
// pointer that insertUnit() returns to fill in the volumes.
void FractionCollectionPositions::addUnit(const FractionBedConfigurationSig& message)
{
    FractionCollectionTray* tray = existingOrNewTray(message.tray);
    FractionCollectionRack* rack = tray->findRack(message.rack);
    if (rack == nullptr)
        rack = tray->addRack(message.rack);
    FractionCollectionUnit* unit = rack->insertUnit(std::make_unique<FractionCollectionUnit>(
        message.tray, message.rack, message.name, message.grid, message.usedAs));
    // Rows and columns count from 1 up to and including rows() and columns(), both for volumeAt()
    // and for findPosition().
    for (int32_t row = 1; row <= unit->rows(); ++row)
        for (int32_t column = 1; column <= unit->columns(); ++column)
        {
            const double volume = message.volumeAt(row, column);
            // Only a volume other than zero is written; the other positions keep the volume they
            // were constructed with.
            if (volume != 0.0)
                (void)unit->findPosition(row, column)->setCurrentFillVolume(volume);
        }
}

void FractionCollectionPositions::updateSpecialPosition(const FractionBedConfigurationSig& message)
{
    const int32_t use = message.usedAs;
    // A use above the seventh special slot names no special position and changes nothing.
    if (use <= 10 || use > FractionCollectionPosition::LAST_SPECIAL_POS)
        return;
    // The home trigger is sent before the slot below is updated.
    if (use == FractionCollectionPosition::HOME_POS)
        EventController::sendTrigger(HOME_TRIGGER);
    FractionCollectionPosition& special = specials[use - FIRST_SPECIAL];
    // A special position is always row 1, column 1 of the unit named in the message.
    special.location.Set(message.tray, message.rack, message.grid.grid_idx, 1, 1);
    special.usedAs = use;
}

// Replaces whatever is stored under this number. Adding an existing tray again destroys the old
// one with the racks it owns, which is why callers that want to keep it go through
// existingOrNewTray().
FractionCollectionTray* FractionCollectionPositions::addTray(int32_t tray)
{
    auto& slot = trays[tray];
    slot = std::make_unique<FractionCollectionTray>(tray, maxRack);
    return slot.get();
}

FractionCollectionTray* FractionCollectionPositions::existingOrNewTray(int32_t tray)
{
    FractionCollectionTray* found = trayAt(tray);
    return found != nullptr ? found : addTray(tray);
}

// Plain lookup by number, which also finds a tray numbered 0 or below. The first, last and next
// searches leave such trays out.
FractionCollectionTray* FractionCollectionPositions::trayAt(int32_t tray) const
{
    auto found = trays.find(tray);
    return found != trays.end() ? found->second.get() : nullptr;
}

FractionCollectionTray* FractionCollectionPositions::findTray(int32_t tray) const
{
    return trayAt(tray);
}

FractionCollectionTray* FractionCollectionPositions::firstTray() const
{
    // upper_bound(0) gives the lowest key above 0, so with trays -1, 0 and 3 the first tray is 3.
    auto found = trays.upper_bound(0);
    return found != trays.end() ? found->second.get() : nullptr;
}

FractionCollectionTray* FractionCollectionPositions::lastTray() const
{
    // The map is ordered, so if its highest key is not positive, no tray is.
    if (trays.empty() || trays.rbegin()->first <= 0)
        return nullptr;
    return trays.rbegin()->second.get();
}

// Takes the map's successor if the given tray exists, otherwise tries the numbers above it up to
// maxTray. With trays 1 and 4 and maxTray 5, nextTray(1) steps straight to 4, nextTray(2) tries 3
// and then finds 4, and nextTray(4) gives null.
FractionCollectionTray* FractionCollectionPositions::nextTray(int32_t tray) const
{
    FractionCollectionTray* next = nullptr;
    auto found = trays.find(tray);
    if (found != trays.end())
    {
        if (++found != trays.end())
            next = found->second.get();
    }
    else
    {
        for (int32_t number = tray + 1; number <= maxTray && next == nullptr; ++number)
            next = trayAt(number);
    }
    return next != nullptr && next->tray > 0 ? next : nullptr;
}

FractionCollectionTray* FractionCollectionPositions::previousTray(int32_t tray) const
{
    auto found = trays.find(tray);
    if (found == trays.end())
    {
        for (int32_t number = tray - 1; number >= 1; --number)
        {
            found = trays.find(number);
            if (found != trays.end())
                break;
        }
        if (found == trays.end())
            return nullptr;
    }
    else
    {
        if (found == trays.begin())
            return nullptr;
        --found;
    }
    if (found == trays.begin() || found->first <= 0)
        return nullptr;
    return found->second.get();
}

// FIND needs the exact number, NEXT and PREVIOUS start from it, and FIRST and LAST ignore it. An
// unknown selector gives null, as in selectRack() and selectUnit().
FractionCollectionTray* FractionCollectionPositions::selectTray(int32_t selector, int32_t tray) const
{
    switch (selector)
    {
    case FIND: return findTray(tray);
    case FIRST: return firstTray();
    case LAST: return lastTray();
    case NEXT: return nextTray(tray);
    case PREVIOUS: return previousTray(tray);
    default: return nullptr;
    }
}

FractionCollectionRack* FractionCollectionPositions::selectRack(int32_t selector, const FractionCollectionTray& tray,
                                                                int32_t rack) const
{
    switch (selector)
    {
    case FIND: return tray.findRack(rack);
    case FIRST: return tray.firstRack();
    case LAST: return tray.lastRack();
    case NEXT: return tray.nextRack(rack);
    case PREVIOUS: return tray.previousRack(rack);
    default: return nullptr;
    }
}

FractionCollectionUnit* FractionCollectionPositions::selectUnit(int32_t selector, const FractionCollectionRack& rack,
                                                                int32_t unit) const
{
    switch (selector)
    {
    case FIND: return rack.findUnit(unit);
    case FIRST: return rack.firstUnit();
    case LAST: return rack.lastUnit();
    case NEXT: return rack.nextUnit(unit);
    case PREVIOUS: return rack.previousUnit(unit);
    default: return nullptr;
    }
}

// The selector applies to the unit alone; tray and rack must exist under exactly the given
// numbers.
FractionCollectionUnit* FractionCollectionPositions::findUnit(int32_t selector, int32_t tray, int32_t rack,
                                                              int32_t unit) const
{
    const FractionCollectionTray* foundTray = findTray(tray);
    const FractionCollectionRack* foundRack = foundTray != nullptr ? foundTray->findRack(rack) : nullptr;
    return foundRack != nullptr ? selectUnit(selector, *foundRack, unit) : nullptr;
}

// The unit must exist under its exact number, and the selector then picks within it. FIRST and
// LAST ignore row and column, while NEXT and PREVIOUS are not offered here and give null.
FractionCollectionPosition* FractionCollectionPositions::getPosition(int32_t selector, int32_t tray, int32_t rack,
                                                                     int32_t unit, int32_t row, int32_t column) const
{
    const FractionCollectionUnit* found = findUnit(FIND, tray, rack, unit);
    if (found == nullptr)
        return nullptr;
    switch (selector)
    {
    case FIND: return found->findPosition(row, column);
    case FIRST: return found->firstPosition();
    case LAST: return found->lastPosition();
    default: return nullptr;
    }
}

FractionCollectionPosition* FractionCollectionPositions::getInstalledPosition(int32_t tray, int32_t rack,
                                                                              int32_t unit, int32_t row,
                                                                              int32_t column) const
{
    FractionCollectionPosition* position = getPosition(FIND, tray, rack, unit, row, column);
    if (position == nullptr)
        TRACE_STREAM(positionScope, 2,
                     "getInstalledPosition(): not found " << tray << ", " << rack << ", " << unit << ", " << row
                                                          << ", " << column);
    return position;
}

// Searches the positive trays in ascending order for a unit that covers the position's global
// index, and rewrites the position's location on the first match. Returns 1 if resolved, 0 if no
// unit covers the index, and 2 if the position carries no global index. For 0 and 2 the position
// stays as it was.
int32_t FractionCollectionPositions::doesIdxGlobalAddressExist(const std::string& callerName,
                                                               FractionCollectionPosition& position) const
{
    const std::string head = "doesIdxGlobalAddressExist( " + callerName + "): ";
    if (!position.location.globalIndexAddress)
    {
        TRACE_STREAM(positionScope, 2, head << "NO --> " << position.toString());
        return 2;
    }
    const int32_t global = position.location.plate.indexAddress;
    for (const FractionCollectionTray* tray = firstTray(); tray != nullptr; tray = nextTray(tray->tray))
        for (const FractionCollectionRack* rack = tray->firstRack(); rack != nullptr; rack = tray->nextRack(rack->rack))
            for (const FractionCollectionUnit* unit = rack->firstUnit(); unit != nullptr;
                 unit = rack->nextUnit(unit->grid.grid_idx))
            {
                // Units without global index addressing do not take part in the search.
                if (!unit->grid.idxaddress_global)
                    continue;
                // Each tray shifts the index by 100, with tray 1 unshifted: global 205 is 205 on
                // tray 1, 105 on tray 2 and 5 on tray 3. The 64-bit arithmetic keeps extreme
                // indexes from overflowing.
                const int64_t local = int64_t{global} - 100 * int64_t{tray->tray} + 100;
                int32_t row = 0;
                int32_t column = 0;
                // A unit covers rows times columns indexes from its start index: start 101 with 4
                // rows and 6 columns covers 101 to 124, so 105 matches. The range test comes
                // first, which makes the narrowing cast below lossless.
                if (local < unit->grid.idxaddress_start_idx ||
                    local > int64_t{unit->grid.idxaddress_start_idx} + int64_t{unit->rows()} * unit->columns() - 1 ||
                    unit->indexToRowColumn(static_cast<int32_t>(local), row, column) != 1)
                    continue;
                const std::string from = position.toString();
                position.location.Set(tray->tray, rack->rack, unit->grid.grid_idx, row, column);
                TRACE_STREAM(positionScope, 2, head << "from " << from << " to " << position.toString());
                return 1;
            }
    TRACE_STREAM(positionScope, 2, head << "not in range --> " << position.toString());
    return 0;
}

// Tells whether the position's address leads to an installed position. The caller's object changes
// only on success and with writeBack set.
bool FractionCollectionPositions::resolveLocation(const std::string& callerName, FractionCollectionPosition& position,
                                                  bool writeBack) const
{
    // Works on a copy because resolving an index rewrites the location.
    FractionCollectionPosition copy = position;
    ODF_LocationAddress& location = copy.location;
    // A global index is tried first. If there is none or it does not resolve, an index-addressed
    // location is resolved within its own tray, rack and unit; any other location is used with the
    // row and column it has.
    if (!(location.globalIndexAddress && doesIdxGlobalAddressExist(callerName, copy) == 1) &&
        location.plate.indexAddressed)
    {
        const FractionCollectionUnit* unit = findUnit(FIND, location.tray, location.rack, location.plate.unit);
        int32_t row = 0;
        int32_t column = 0;
        if (unit == nullptr || unit->indexToRowColumn(location.plate.indexAddress, row, column) != 1)
            return false;
        location.Set(location.tray, location.rack, location.plate.unit, row, column);
    }
    const FractionCollectionPosition* installed = getInstalledPosition(
        location.tray, location.rack, location.plate.unit, location.plate.row, location.plate.column);
    if (installed == nullptr)
        return false;
    // Copies the whole installed position, not just its location.
    if (writeBack)
        position = *installed;
    return true;
}

// Covers each tray in the map, including numbers of 0 or below. The special positions are held
// elsewhere and are not touched.
int32_t FractionCollectionPositions::zeroAllVolumes()
{
    for (const auto& tray : trays)
        zeroTray(*tray.second);
    return 0;
}

int32_t FractionCollectionPositions::zeroTrayVolumes(int32_t tray)
{
    const FractionCollectionTray* found = findTray(tray);
    if (found == nullptr)
        return TRAY_MISSING;
    zeroTray(*found);
    return 0;
}

int32_t FractionCollectionPositions::zeroRackVolumes(int32_t tray, int32_t rack)
{
    const FractionCollectionTray* foundTray = findTray(tray);
    if (foundTray == nullptr)
        return TRAY_MISSING;
    const FractionCollectionRack* found = foundTray->findRack(rack);
    if (found == nullptr)
        return RACK_MISSING;
    zeroRack(*found);
    return 0;
}

int32_t FractionCollectionPositions::zeroUnitVolumes(int32_t tray, int32_t rack, int32_t unit)
{
    const FractionCollectionTray* foundTray = findTray(tray);
    if (foundTray == nullptr)
        return TRAY_MISSING;
    const FractionCollectionRack* foundRack = foundTray->findRack(rack);
    if (foundRack == nullptr)
        return RACK_MISSING;
    const FractionCollectionUnit* found = foundRack->findUnit(unit);
    if (found == nullptr)
        return UNIT_MISSING;
    zeroUnit(*found);
    return 0;
}

// Any missing level, from the tray down to the position, is reported as POSITION_MISSING;
// otherwise the position's own result is passed on.
int32_t FractionCollectionPositions::zeroPositionVolume(int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                                        int32_t column)
{
    FractionCollectionPosition* position = getPosition(FIND, tray, rack, unit, row, column);
    return position != nullptr ? position->zeroVolume() : POSITION_MISSING;
}

// There is no range check: usedAs must lie between HOME_POS and LAST_SPECIAL_POS.
const FractionCollectionPosition& FractionCollectionPositions::specialPosition(int32_t usedAs) const
{
    return specials[usedAs - FIRST_SPECIAL];
}

std::string FractionCollectionPositions::toString() const
{
    std::string text;
    for (const auto& tray : trays)
        text += tray.second->toString();
    return text;
}
