// The next-position calculation of the fraction-collection device: the first position of a run by the
// first-position mode, the next one by the collection scheme (row or column, straight or serpentine,
// either way, then the next unit, rack and tray), the special trays' fixed orders, the positions of a
// recovery collector, and what running out of positions does. Every calculation leaves its result in
// mNextPosition and puts mCurrPosition back.
#include "DeviceFractionCollection.h"

#include "Assertion.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FractionCollectionRack.h"
#include "FractionCollectionFixedOrders.h"
#include "FractionCollectionTray.h"
#include "FractionCollectionUnit.h"
#include "FractionTrigger.h"
#include "Trace.h"
#include "TraceForced.h"

#include <cstdlib>

namespace
{
// Calculations work on shared members: they step from mCurrPosition, write mNextPosition and
// answer a code, with 0 for success. Since the stepping always starts at mCurrPosition, a search
// moves that member along from candidate to candidate, and the entry points for fraction positions
// save and restore it. One step tries the fixed order of a special tray first, then the scheme
// within the unit, then the neighbouring unit, rack or tray. Validity is tested outside the step,
// in search loops limited by searchBound. When nothing is left, the collector goes to the home
// position and the configured action or error follows.
TraceScope& execScope = DeviceFractionCollection::execTriggerScope();
TraceScope specialScope("VardometaNextPosSpecial");

constexpr int32_t DONE = 0;
constexpr int32_t NO_FURTHER_POSITION = 5;
constexpr int32_t INVALID_UNIT = 8;
// This code means that the starting point or rule does not apply, and callers answer it with a
// fall-back, such as the scheme or the first installed position. NO_FURTHER_POSITION means the
// search has really ended and gets no such fall-back.
constexpr int32_t NOT_IN_TABLE = 9;
constexpr int32_t NO_RECOVERY_POSITION = 13;
constexpr int32_t ERROR_NO_POSITION = 4958;
constexpr int32_t ERROR_RECOVERY_OVERFILL_STOP = 4960;
constexpr int32_t EVENT_RECOVERY_OVERFILL_WASTE = 4795;
// Sent along with the error when the first recovery position cannot be found; the search for the
// next one sends 0 with the same error number.
constexpr int32_t FIRST_RECOVERY_ERROR_PARAMETER = 100;
constexpr int32_t RECOVERY_OVERFILL_NEXT = 0;
constexpr int32_t RECOVERY_OVERFILL_WASTE = 1;
constexpr int32_t RECOVERY_OVERFILL_STOP = 2;
// These are results of getOutOfPositionsAction, not the configured values: outOfPositions 0 gives
// action 2, and 1 gives action 1.
constexpr int32_t OOP_ACTION_ERROR = 0;
constexpr int32_t OOP_ACTION_WASTE = 1;
constexpr int32_t OOP_ACTION_USERECOVERY = 2;
constexpr int32_t OOP_ACTION_DO_NOTHING = 3;
constexpr int32_t OOP_PREPARE_DO_NOTHING = 3;

const char* oopActionName(int32_t action)
{
    switch (action)
    {
    case OOP_ACTION_WASTE: return "OOP_ACTION_WASTE";
    case OOP_ACTION_USERECOVERY: return "OOP_ACTION_USERECOVERY";
    case OOP_ACTION_DO_NOTHING: return "OOP_ACTION_DO_NOTHING";
    default: return "OOP_ACTION_ERROR";
    }
}

std::string typeName(const FractionTrigger* trigger, const char* none)
{
    return trigger != nullptr ? FractionTrigger::getTriggerTypeString(trigger->getTrigType()) : none;
}

bool isAllZero(const ODF_LocationAddress& at)
{
    // Only the five numbers count; the index address is not looked at.
    return at.tray == 0 && at.rack == 0 && at.plate.unit == 0 && at.plate.row == 0 && at.plate.column == 0;
}

std::string trurc(const ODF_LocationAddress& at)
{
    return std::to_string(at.tray) + ", " + std::to_string(at.rack) + ", " + std::to_string(at.plate.unit) + ", " +
           std::to_string(at.plate.row) + ", " + std::to_string(at.plate.column);
}
}  // namespace

void DeviceFractionCollection::buildFixedOrders()
{
    // The special rule needs both the switch and the table. Calling this again switches the rule
    // on but keeps the table already built.
    specialTrayRuleEnabled = 1;
    if (!fixedOrders)
        fixedOrders = std::make_unique<FractionCollectionFixedOrders>();
}

bool DeviceFractionCollection::isSchemeOff() const
{
    // Valid schemes are 1 to 4 and -1 to -4. A value such as 5 counts as off, just like 0.
    return scheme == 0 || std::abs(scheme) > 4;
}

int32_t DeviceFractionCollection::searchBound() const
{
    // Counts the cells of all installed units to limit the search loops, which could otherwise
    // circle for ever in a fixed order or scheme that leads back to its start. Two units of 8 by
    // 12 give 193; without any unit the bound is 1.
    int32_t count = 0;
    for (FractionCollectionTray* tray = positions.firstTray(); tray != nullptr; tray = positions.nextTray(tray->tray))
        for (const auto& [rackNumber, rack] : tray->getRacks())
            for (const auto& [unitNumber, unit] : rack->getUnits())
                count += unit->rows() * unit->columns();
    return count + 1;
}

bool DeviceFractionCollection::resolvedRowColumn(const FractionCollectionPosition& position,
                                                 FractionCollectionPosition& resolved) const
{
    // The copy is made first, so a position that already has row and column is returned unchanged.
    // After a false answer, resolved still holds the index address and must not be stepped from.
    resolved = position;
    if (!position.location.plate.indexAddressed)
        return true;
    const ODF_LocationAddress& at = position.location;
    const FractionCollectionUnit* unit =
        positions.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
    int32_t row = 0;
    int32_t column = 0;
    // Success is 1 here, unlike the stepping methods of the unit, which answer 0.
    if (unit == nullptr || unit->indexToRowColumn(at.plate.indexAddress, row, column) != 1)
        return false;
    resolved.location.Set(at.tray, at.rack, at.plate.unit, row, column);
    return true;
}

int32_t DeviceFractionCollection::setNextPositionToHome()
{
    // Search loops recognise this result by its usedAs value HOME_POS and accept it without
    // testing it as a fraction position.
    mNextPosition = positions.specialPosition(FractionCollectionPosition::HOME_POS);
    return DONE;
}

int32_t DeviceFractionCollection::setNextPositionToRinse()
{
    mNextPosition = positions.specialPosition(FractionCollectionPosition::RINSE_POS);
    return DONE;
}

int32_t DeviceFractionCollection::setNextPositionToWaste()
{
    mNextPosition = positions.specialPosition(FractionCollectionPosition::WASTE_POS);
    return DONE;
}

int32_t DeviceFractionCollection::setNextPositionToDelaySensor()
{
    mNextPosition = positions.specialPosition(FractionCollectionPosition::DELAY_SENSOR_POS);
    return DONE;
}

int32_t DeviceFractionCollection::calculateNextPositionInUnit(bool byColumn, bool forwards, bool serpentine)
{
    // Uses row and column of mCurrPosition as they are. Index addresses are resolved only on the
    // path through calculateNextPositionAccordingToScheme.
    return stepInUnit(mCurrPosition, byColumn, forwards, serpentine);
}

int32_t DeviceFractionCollection::stepInUnit(const FractionCollectionPosition& from, bool byColumn, bool forwards,
                                             bool serpentine)
{
    // The check works on a copy, so the starting position stays as it was given.
    FractionCollectionPosition check = from;
    if (!doesPositionExist("mCurrPosition", check, false))
        return NOT_IN_TABLE;
    const ODF_LocationAddress& at = from.location;
    const FractionCollectionUnit* unit =
        positions.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
    if (unit == nullptr)
        return NOT_IN_TABLE;
    int32_t row = at.plate.row;
    int32_t column = at.plate.column;
    // row and column go in as the present cell and come back as the next one. An answer other than
    // DONE means the unit has no further cell in this direction.
    const int32_t answer = byColumn ? unit->stepColumnWise(forwards, serpentine, row, column)
                                    : unit->stepRowWise(forwards, serpentine, row, column);
    // The move to another unit takes its direction from the sign of scheme, not from the forwards
    // argument. The scheme calculation derives forwards from the same sign, so the two agree
    // there.
    if (answer != DONE)
        return calculateFirstPositionOnNextUnit(at.tray, at.rack, at.plate.unit);
    // Copying the starting position first keeps its usedAs; only the location changes.
    mNextPosition = from;
    mNextPosition.location.Set(at.tray, at.rack, at.plate.unit, row, column);
    return DONE;
}

int32_t DeviceFractionCollection::calculateFirstPositionOnNextUnit(int32_t tray, int32_t rack, int32_t unit)
{
    // An unknown unit is told apart from the end of the table: 8 here, 5 when no neighbour is
    // left.
    if (!doesUnitExist(tray, rack, unit))
    {
        TRACE_STREAM(execScope, 2,
                     "calculateFirstPositionOnNextUnit(1b): INVALID_UNIT " << tray << ", " << rack << ", " << unit);
        return INVALID_UNIT;
    }
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit(1b): " << tray << ", " << rack << ", " << unit);
    const FractionCollectionPosition current = mCurrPosition;
    const FractionCollectionPosition next = mNextPosition;
    // The search itself does not restore anything, so this method does: mNextPosition on failure,
    // mCurrPosition in both cases.
    const int32_t answer = calculateFirstPositionOnNextUnit_2(tray, rack, unit);
    if (answer != DONE)
    {
        mNextPosition = next;
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit(1b): FAILED");
    }
    mCurrPosition = current;
    return answer;
}

int32_t DeviceFractionCollection::calculateFirstPositionOnNextUnit_2(int32_t tray, int32_t rack, int32_t unit)
{
    // The sign of the scheme decides the direction on all levels. Leaving unit 1 of rack 2 with
    // scheme -1 tries the previous unit, then the last unit of the previous rack, then earlier
    // trays, and enters the unit found at its last position.
    const bool forwards = scheme >= 0;
    const FractionCollectionUnit* found = nullptr;
    const FractionCollectionTray* ownTray = positions.findTray(tray);
    const FractionCollectionRack* ownRack = ownTray != nullptr ? ownTray->findRack(rack) : nullptr;
    bool failed = false;
    // Asking for a neighbour makes sense only if the unit is in this rack; otherwise the search
    // goes on with the neighbouring rack.
    if (ownRack != nullptr && ownRack->findUnit(unit) != nullptr)
        found = forwards ? ownRack->nextUnit(unit) : ownRack->previousUnit(unit);
    if (found == nullptr && ownTray != nullptr)
    {
        const FractionCollectionRack* other = forwards ? ownTray->nextRack(rack) : ownTray->previousRack(rack);
        if (other != nullptr)
        {
            found = forwards ? other->firstUnit() : other->lastUnit();
            // A neighbouring rack without units ends the search, as this flag keeps the tray loop
            // from starting. Other trays are visited only when the tray has no neighbouring rack
            // in this direction.
            failed = found == nullptr;
        }
    }
    for (const FractionCollectionTray* other = forwards ? positions.nextTray(tray) : positions.previousTray(tray);
         found == nullptr && !failed && other != nullptr;
         other = forwards ? positions.nextTray(other->tray) : positions.previousTray(other->tray))
    {
        const auto& racks = other->getRacks();
        // Stores the rack's unit in found as a side effect and tells the loops below to stop,
        // which is why their bodies are empty. Racks without units are passed over.
        const auto take = [&](const FractionCollectionRack& each) {
            found = forwards ? each.firstUnit() : each.lastUnit();
            return found != nullptr;
        };
        if (forwards)
        {
            for (auto each = racks.begin(); each != racks.end() && !take(*each->second); ++each)
            {
            }
        }
        else
        {
            // Backwards, the racks are walked from the highest number down, so that the tray is
            // entered at its far end.
            for (auto each = racks.rbegin(); each != racks.rend() && !take(*each->second); ++each)
            {
            }
        }
    }
    // A unit without positions leaves first null and ends in the same failure as no unit at all.
    const FractionCollectionPosition* first =
        found == nullptr ? nullptr : (forwards ? found->firstPosition() : found->lastPosition());
    if (first == nullptr)
    {
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit_2(): FAILED");
        return NO_FURTHER_POSITION;
    }
    mNextPosition = *first;
    // The table entry may carry another use; from here on the position counts as a normal fraction
    // position.
    mNextPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit_2(): nextPos " << mNextPosition.toString());
    return DONE;
}

int32_t DeviceFractionCollection::calculateNextPositionAccordingToScheme()
{
    TRACE_STREAM(execScope, 2, "calculateNextPositionAccordingToScheme(): CurrPos: " << mCurrPosition.toString());
    int32_t answer = NOT_IN_TABLE;
    // The fixed order goes first, even with the scheme off. Only NOT_IN_TABLE lets the scheme
    // calculation run; the end of a fixed order is final.
    if (specialTrayRuleEnabled != 0)
        answer = calcNextPosSpecialForVardometa();
    if (answer == NOT_IN_TABLE)
    {
        FractionCollectionPosition from;
        if (!resolvedRowColumn(mCurrPosition, from))
            answer = NOT_IN_TABLE;
        else if (isSchemeOff())
            answer = setNextPositionToHome();
        else
        {
            // The magnitude selects the path and the sign the direction: 1 is row by row, 2 row by
            // row in serpentine, 3 column by column, 4 column by column in serpentine. Scheme -4
            // thus calls stepInUnit with byColumn true, forwards false and serpentine true.
            const int32_t magnitude = std::abs(scheme);
            answer = stepInUnit(from, magnitude >= 3, scheme > 0, magnitude == 2 || magnitude == 4);
        }
    }
    if (answer != DONE)
        TRACE_STREAM(execScope, 2, "calculateNextPositionAccordingToScheme(): FAILED " << answer);
    else
        TRACE_STREAM(execScope, 2, "calculateNextPositionAccordingToScheme(): NextPos: " << mNextPosition.toString());
    return answer;
}

int32_t DeviceFractionCollection::calcNextPosSpecialForVardometa()
{
    FractionCollectionPosition current;
    // Fixed orders are lists of row and column cells, so an index address has to be resolved
    // before it can be looked up.
    if (!fixedOrders || !resolvedRowColumn(mCurrPosition, current))
        return NOT_IN_TABLE;
    const ODF_LocationAddress& at = current.location;
    const FractionCollectionUnit* unit =
        positions.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
    if (unit == nullptr)
        return NOT_IN_TABLE;
    // The order depends on the tray type taken from the unit's name and on the scheme. If there is
    // none for this pair, the answer sends the caller to the normal stepping.
    const std::vector<FractionCollectionFixedOrders::Cell>* order =
        fixedOrders->order(FractionCollectionFixedOrders::trayTypeOf(unit->name), scheme);
    if (order == nullptr)
        return NOT_IN_TABLE;
    std::string block = "calcNextPosSpecialForVardometa( " + unit->name + " ): scheme " + std::to_string(scheme) +
                        "\n    curr TRURC " + trurc(at);
    FractionCollectionFixedOrders::Cell following{};
    const bool found = FractionCollectionFixedOrders::next(
        *order, {at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column}, following);
    // Preset for a current cell that has no successor in the order. It must differ from
    // NOT_IN_TABLE, or the caller would carry on by the scheme and leave the fixed order.
    int32_t answer = NO_FURTHER_POSITION;
    if (found)
    {
        // The following cell may lie in another unit, rack or tray, so all five numbers are
        // replaced.
        mNextPosition = mCurrPosition;
        mNextPosition.location.Set(following.tray, following.rack, following.unit, following.row, following.column);
        mNextPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
        block += "\n    next TRURC " + trurc(mNextPosition.location);
        answer = DONE;
    }
    else
        block += "\n    No next position found!";
    TRACE_STREAM(specialScope, 2, block);
    return answer;
}

int32_t DeviceFractionCollection::calculateNextFractionPosition(const FractionTrigger* trigger)
{
    TRACE_STREAM(execScope, 2,
                 (trigger != nullptr ? "calculateNextFractionPosition( " + typeName(trigger, "") + " )"
                                     : std::string("calculateNextFractionPosition()")));
    // Both members are saved because the search moves mCurrPosition along and may overwrite
    // mNextPosition before it fails.
    const FractionCollectionPosition current = mCurrPosition;
    const FractionCollectionPosition next = mNextPosition;
    int32_t answer = DONE;
    if (trigger != nullptr &&
        trigger->getTrigType() == FractionTrigger::TRIG_TYPE_MOVE_TO_NEXT_FRACTION_POS_AFTER_RINSE)
    {
        // After a rinse the collector goes back to the position it left, unless that is
        // mLPLAPosition. In that case the calculation starts from it and takes the one after.
        // Either way the result still has to pass the validity test below.
        if (mRinseReturnPosition.location != mLPLAPosition.location)
            mNextPosition = mRinseReturnPosition;
        else
        {
            mCurrPosition = mRinseReturnPosition;
            answer = calculateNextPositionAccordingToScheme();
        }
    }
    else if (mCurrPosition.usedAs == FractionCollectionPosition::NORMAL_POS)
        answer = calculateNextPositionAccordingToScheme();
    else
        answer = calculateFirstFractionPosition();
    // Unusable positions are skipped in scheme order, each at most once; with the scheme off the home
    // position is the answer.
    for (int32_t candidates = searchBound(); answer == DONE; --candidates)
    {
        // Without this exit the home position would be tested as a fraction position and, if
        // refused, home would be calculated again until the bound is used up.
        if (isSchemeOff() && mNextPosition.usedAs == FractionCollectionPosition::HOME_POS)
            break;
        if (itIsAValidFractionPosition(mNextPosition, true) == DONE)
        {
            mNextPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
            break;
        }
        // The test for the bound comes after the validity test, so the last candidate is still
        // examined before the search gives up.
        if (candidates <= 0)
        {
            answer = NO_FURTHER_POSITION;
            break;
        }
        // The refused candidate becomes the new starting point, so the next step continues from
        // there and not from the collector's real position.
        mCurrPosition = mNextPosition;
        answer = calculateNextPositionAccordingToScheme();
    }
    if (answer != DONE)
    {
        // After a failure the last candidate must not remain as the next position; callers find
        // the value from before the call.
        mNextPosition = next;
        TRACE_STREAM(execScope, 2, "calculateNextFractionPosition(): FAILED " << answer);
    }
    else
        TRACE_STREAM(execScope, 2, "calculateNextFractionPosition(): NextPos: " << mNextPosition.toString());
    mCurrPosition = current;
    return answer;
}

int32_t DeviceFractionCollection::calculateNextPosition(const FractionTrigger* trigger)
{
    TRACE_STREAM(execScope, 2, "calculateNextPosition()");
    const int32_t answer = cluster.isRecoveryFractionCollector() ? calculateNextRecoveryPosition(trigger)
                                                                 : calculateNextFractionPosition(trigger);
    // The row is entered for failures too. It then shows the error code together with the restored
    // next position.
    enterPositionRow(" next", trigger, "TRIG_TYPE_NULL", answer, mNextPosition);
    return answer;
}

void DeviceFractionCollection::enterPositionRow(const char* what, const FractionTrigger* trigger, const char* noTrigger,
                                                int32_t answer, const FractionCollectionPosition& position)
{
    // A missing buffer is no error; the row is simply dropped.
    auto buffer = diagBuffers.find("FC_Positions");
    if (buffer == diagBuffers.end())
        return;
    const ODF_LocationAddress& at = position.location;
    buffer->second->enter(nullptr, analysisId, what, typeName(trigger, noTrigger).c_str(), answer, at.tray, at.rack,
                          at.plate.unit, at.plate.row, at.plate.column, position.usedAs);
}

int32_t DeviceFractionCollection::calculateFirstFractionPosition()
{
    TRACE_STREAM(execScope, 2, "calculateFirstFractionPosition()");
    const FractionCollectionPosition current = mCurrPosition;
    int32_t answer = NOT_IN_TABLE;
    // The mode only chooses the starting rule. An unknown mode keeps NOT_IN_TABLE and so ends,
    // like a kept position that no longer exists, at the first installed position.
    // NO_FURTHER_POSITION skips that fall-back and fails.
    switch (firstPositionMode)
    {
    case 0: answer = calculateUserFirstPosition(); break;
    case 1: answer = calculateFPLAPosition(); break;
    case 2: answer = calculateLPLAPlusPlusPosition(); break;
    case 3: answer = calculateFirstPositionOnNextRowCol(); break;
    case 4: answer = calculateFirstPositionOnNextUnit(); break;
    case 5: answer = calculateFirstPositionOnNextRack(); break;
    case 6: answer = calculateFirstPositionOnNextTray(); break;
    default: break;
    }
    if (answer == NOT_IN_TABLE)
        answer = calculateFirstInstalledPosition();
    if (answer == DONE)
    {
        // A scheme that is off answers the home position, which is taken as it is.
        if (mNextPosition.usedAs != FractionCollectionPosition::HOME_POS)
            mNextPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
        if (mNextPosition.usedAs == FractionCollectionPosition::NORMAL_POS &&
            itIsAValidFractionPosition(mNextPosition, true) != DONE)
        {
            // The refused position is already marked NORMAL_POS, so calculateNextFractionPosition
            // steps on by the scheme. With any other usedAs it would call this method again.
            mCurrPosition = mNextPosition;
            answer = calculateNextFractionPosition(nullptr);
        }
    }
    if (answer == DONE)
        TRACE_STREAM(execScope, 2, "calculateFirstFractionPosition(): " << mNextPosition.toString());
    else
    {
        TRACE_STREAM(execScope, 2, "calculateFirstFractionPosition(): NO VALID FIRST POSITION " << answer);
        // On failure the next position is reset to an empty one, not to its earlier value.
        // calculateNextFractionPosition puts the earlier value back if it was the caller.
        mNextPosition = FractionCollectionPosition();
    }
    // Some of the rules above move mCurrPosition and leave it there, relying on this line.
    mCurrPosition = current;
    return answer;
}

int32_t DeviceFractionCollection::calculateUserFirstPosition()
{
    return takeKeptPosition("calculateUserFirstPosition()", "mUserFirstPosition", mUserFirstPosition);
}

int32_t DeviceFractionCollection::calculateFPLAPosition()
{
    return takeKeptPosition("calculateFPLAPosition()", "mFPLAPosition", mFPLAPosition);
}

int32_t DeviceFractionCollection::takeKeptPosition(const char* function, const char* member,
                                                   const FractionCollectionPosition& kept)
{
    TRACE_STREAM(execScope, 2, function);
    FractionCollectionPosition candidate = kept;
    // A kept position may refer to a tray that has since been replaced, so it counts only if it is
    // in the table now. Otherwise mNextPosition stays untouched and NOT_IN_TABLE starts the
    // caller's fall-back.
    const int32_t answer = doesPositionExist(member, candidate, false) ? DONE : NOT_IN_TABLE;
    if (answer == DONE)
    {
        mNextPosition = kept;
        TRACE_STREAM(execScope, 2, function << ": " << mNextPosition.toString());
    }
    else
        TRACE_STREAM(execScope, 2, function << ": err " << answer);
    return answer;
}

int32_t DeviceFractionCollection::calculateLPLAPlusPlusPosition()
{
    TRACE_STREAM(execScope, 2, "calculateLPLAPlusPlusPosition()");
    const ODF_LocationAddress& at = mLPLAPosition.location;
    // All zeros means there is no position to continue from, so the first installed one is used
    // directly.
    if (isAllZero(at))
        return calculateFirstInstalledPosition();
    int32_t answer = NOT_IN_TABLE;
    FractionCollectionPosition candidate = mLPLAPosition;
    // Row and column 0 with a valid tray, rack and unit stand for the unit as a whole. For 1, 1,
    // 2, 0, 0 the candidate becomes 1, 1, 2, 1, 1, whatever the direction of the scheme.
    if (at.tray >= 1 && at.rack >= 1 && at.plate.unit >= 1 && at.plate.row == 0 && at.plate.column == 0 &&
        !at.plate.indexAddressed)
    {
        // The last analysis ended on a whole unit: its first position.
        candidate.location.Set(at.tray, at.rack, at.plate.unit, 1, 1);
        FractionCollectionPosition check = candidate;
        if (doesPositionExist("mLPLAPosition", check, false))
        {
            mNextPosition = candidate;
            answer = DONE;
        }
    }
    else if (doesPositionExist("mLPLAPosition", candidate, false))
    {
        // The scheme steps from mCurrPosition, so it is moved to the kept position;
        // calculateFirstFractionPosition puts it back.
        mCurrPosition = mLPLAPosition;
        answer = calculateNextPositionAccordingToScheme();
    }
    if (answer == DONE)
        TRACE_STREAM(execScope, 2, "calculateLPLAPlusPlusPosition(): " << mNextPosition.toString());
    else
        TRACE_STREAM(execScope, 2, "calculateLPLAPlusPlusPosition(): err " << answer);
    return answer;
}

int32_t DeviceFractionCollection::calculateFirstPositionOnNextRowCol()
{
    // Only scheme 0 goes home here. Other values outside 1 to 4 fail the magnitude test below and
    // move on to the next unit.
    if (scheme == 0)
    {
        setNextPositionToHome();
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRowCol(): Scheme_Off --> HOME pos");
        return DONE;
    }
    FractionCollectionPosition lpla;
    // The index address must be resolved first, because a neighbouring row or column can only be
    // found from row and column numbers.
    if (!resolvedRowColumn(mLPLAPosition, lpla) || !doesPositionExist("mLPLAPosition", lpla, false))
    {
        if (calculateFirstInstalledPosition() == DONE)
        {
            TRACE_STREAM(execScope, 2,
                         "calculateFirstPositionOnNextRowCol(): first installed position " << mNextPosition.toString());
            return DONE;
        }
        // Any failure of the fall-back is reported as NO_FURTHER_POSITION, so the caller does not
        // try the first installed position a second time.
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRowCol(): error " << NO_FURTHER_POSITION);
        return NO_FURTHER_POSITION;
    }
    const FractionCollectionPosition current = mCurrPosition;
    const FractionCollectionPosition next = mNextPosition;
    mCurrPosition = lpla;
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRowCol(): currPos " << mCurrPosition.toString());
    const ODF_LocationAddress& at = lpla.location;
    const FractionCollectionUnit* unit =
        positions.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
    int32_t row = at.plate.row;
    int32_t column = at.plate.column;
    int32_t answer = NO_FURTHER_POSITION;
    // row and column are replaced by the start of the neighbouring line in the sense of the
    // scheme. When the unit has no such line, the next unit is tried instead.
    if (unit != nullptr && std::abs(scheme) <= 4 && unit->startOfAdjacentLine(scheme, row, column) == DONE)
    {
        mNextPosition = lpla;
        mNextPosition.location.Set(at.tray, at.rack, at.plate.unit, row, column);
        mNextPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRowCol(): " << mNextPosition.toString());
        answer = DONE;
    }
    else
    {
        // This overload starts from mLPLAPosition itself, not from the mCurrPosition set above.
        answer = calculateFirstPositionOnNextUnit();
        if (answer != DONE)
        {
            mNextPosition = next;
            TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRowCol(): FAILED");
        }
    }
    mCurrPosition = current;
    return answer;
}

int32_t DeviceFractionCollection::calculateFirstPositionOnNextUnit()
{
    if (scheme == 0)
    {
        setNextPositionToHome();
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit(): Scheme_Off --> HOME pos");
        return DONE;
    }
    FractionCollectionPosition lpla = mLPLAPosition;
    // Unlike the overload with three arguments, this one starts from mLPLAPosition, and a position
    // missing from the table leads to the first installed one.
    if (!doesPositionExist("mLPLAPosition", lpla, false))
    {
        if (calculateFirstInstalledPosition() == DONE)
        {
            TRACE_STREAM(execScope, 2,
                         "calculateFirstPositionOnNextUnit(1a): first installed position " << mNextPosition.toString());
            return DONE;
        }
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit(1a): NO_NEXT_POSITION ");
        return NO_FURTHER_POSITION;
    }
    const FractionCollectionPosition current = mCurrPosition;
    const FractionCollectionPosition next = mNextPosition;
    mCurrPosition = mLPLAPosition;
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit(1a): currPos " << mCurrPosition.toString());
    const ODF_LocationAddress& at = mLPLAPosition.location;
    // Calls the inner search directly, so saving and restoring both members has to be done here as
    // well.
    const int32_t answer = calculateFirstPositionOnNextUnit_2(at.tray, at.rack, at.plate.unit);
    if (answer != DONE)
    {
        mNextPosition = next;
        TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextUnit(1a): FAILED");
    }
    mCurrPosition = current;
    return answer;
}

int32_t DeviceFractionCollection::calculateFirstPositionOnNextRack()
{
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRack()");
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextRack(): err " << NOT_IN_TABLE);
    return NOT_IN_TABLE;
}

int32_t DeviceFractionCollection::calculateFirstPositionOnNextTray()
{
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextTray()");
    TRACE_STREAM(execScope, 2, "calculateFirstPositionOnNextTray(): err " << NOT_IN_TABLE);
    return NOT_IN_TABLE;
}

int32_t DeviceFractionCollection::calculateFirstInstalledPosition()
{
    TRACE_STREAM(execScope, 2, "calculateFirstInstalledPosition()");
    // This code also keeps the tray loop running: a tray whose racks have no units leaves it
    // unchanged, and the next tray is tried.
    int32_t answer = NO_FURTHER_POSITION;
    for (FractionCollectionTray* tray = positions.firstTray(); tray != nullptr && answer == NO_FURTHER_POSITION;
         tray = positions.nextTray(tray->tray))
    {
        for (const auto& [number, rack] : tray->getRacks())
        {
            // Always the first unit and its first position, even when the scheme runs backwards.
            // Racks without units are skipped.
            const FractionCollectionUnit* unit = rack->firstUnit();
            if (unit == nullptr)
                continue;
            const FractionCollectionPosition* first = unit->firstPosition();
            // The first unit found decides. If it has no position, NOT_IN_TABLE ends the tray loop
            // too, and later units are not tried.
            answer = first != nullptr ? DONE : NOT_IN_TABLE;
            if (first != nullptr)
                mNextPosition = *first;
            break;
        }
    }
    if (answer == DONE)
        TRACE_STREAM(execScope, 2, "calculateFirstInstalledPosition(): " << mNextPosition.toString());
    else
        TRACE_STREAM(execScope, 2, "calculateFirstInstalledPosition(): err " << answer);
    return answer;
}

int32_t DeviceFractionCollection::calculateFirstPosition(const FractionTrigger* trigger)
{
    // A clustered collector that neither is nor becomes active goes home and reports success,
    // before recovery or calibration is considered. The later test of willBeActive can therefore
    // only be reached as false by an unclustered collector.
    const bool willBeActive = cluster.isActive() || cluster.doIBecomeActive();
    if (cluster.getClusterState() != FractionCollectionCluster::UNCLUSTERED && !willBeActive)
    {
        setNextPositionToHome();
        TRACE_STREAM(execScope, 2, "calculateFirstPosition(): in-active --> HOME-pos");
        return DONE;
    }
    int32_t answer = DONE;
    if (cluster.isRecoveryFractionCollector())
    {
        answer = calculateFirstRecoveryPosition();
        // Copied before the answer is checked, so that the start position exists in both cases and
        // its usedAs tells whether it is valid.
        mStartRecoveryPosition = mNextPosition;
        if (answer == DONE)
        {
            mStartRecoveryPosition.usedAs = FractionCollectionPosition::RECOVERY_POS;
            TRACE_STREAM(execScope, 2, "calculateFirstPosition( recovery ): " << mStartRecoveryPosition.toString());
            mNextPosition = mStartRecoveryPosition;
            mStartPosition = mStartRecoveryPosition;
        }
        else
        {
            mStartRecoveryPosition.usedAs = FractionCollectionPosition::INVALID_POS;
            TRACE_STREAM(execScope, 2, "calculateFirstPosition( recovery ): FAILED");
        }
    }
    else if (isCalibrationRunning())
    {
        // Calibration needs no search: the delay sensor is a fixed special position, so this
        // branch keeps answer at DONE.
        setNextPositionToDelaySensor();
        mCalibrationPosition = mNextPosition;
        mCalibrationPosition.usedAs = FractionCollectionPosition::DELAY_SENSOR_POS;
        TRACE_STREAM(execScope, 2, "calculateFirstPosition( calibration ): " << mCalibrationPosition.toString());
        mNextPosition = mCalibrationPosition;
        mStartPosition = mCalibrationPosition;
    }
    else if (!willBeActive)
        setNextPositionToHome();
    else
    {
        // Unlike in the recovery branch, a failure here also runs handleOutOfPositions, which sets
        // the flag for normal positions and may pass activity on to another cluster member.
        answer = calculateFirstFractionPosition();
        mStartPosition = mNextPosition;
        if (answer == DONE)
        {
            mStartPosition.usedAs = FractionCollectionPosition::NORMAL_POS;
            TRACE_STREAM(execScope, 2, "calculateFirstPosition( std ): " << mStartPosition.toString());
            mNextPosition = mStartPosition;
        }
        else
        {
            mStartPosition.usedAs = FractionCollectionPosition::INVALID_POS;
            TRACE_STREAM(execScope, 2, "calculateFirstPosition( std ): FAILED");
            (void)handleOutOfPositions(trigger, FractionCollectionPosition::NORMAL_POS);
        }
    }
    if (answer != DONE)
    {
        TRACE_STREAM(execScope, 2, "calculateFirstPosition(): NO VALID FIRST POSITION " << answer);
        // The caller gets the error code, but mNextPosition still holds a usable target.
        setNextPositionToHome();
        return answer;
    }
    // Only a successful calculation is recorded; a failed one and the early exit for an inactive
    // collector leave no row.
    enterPositionRow("first", trigger, "no trigger", DONE, mNextPosition);
    return DONE;
}

int32_t DeviceFractionCollection::calculateFirstRecoveryPosition()
{
    if (!cluster.isRecoveryFractionCollector() || recoveryMode == 0)
    {
        TRACE_STREAM(execScope, 2, "calculateFirstRecoveryPosition(): NO Recovery --> move to HOME");
        setNextPositionToHome();
        return NO_RECOVERY_POSITION;
    }
    // With the setting at 1, running out of positions is reported as an error; otherwise the event
    // stays 0 and nothing is sent.
    const int32_t outOfPositionsError = recoveryOutOfPositions == 1 ? ERROR_NO_POSITION : 0;
    int32_t answer = DONE;
    int32_t event = 0;
    if (recoveryMode == 1)
    {
        FractionCollectionPosition fixed = mRecoveryFirstPosition;
        if (!doesPositionExist("mRecoveryFirstPosition", fixed, false))
        {
            answer = NO_RECOVERY_POSITION;
            // A fixed position that is not in the table is reported regardless of the
            // out-of-positions setting, unlike one that exists but cannot be used.
            event = ERROR_NO_POSITION;
        }
        else
        {
            mNextPosition = mRecoveryFirstPosition;
            // The validity test gets a copy, so mNextPosition keeps the configured position.
            FractionCollectionPosition copy = mNextPosition;
            if (itIsAValidRecoveryPosition(copy, true, false) != DONE)
            {
                answer = NO_RECOVERY_POSITION;
                event = outOfPositionsError;
            }
        }
    }
    else if (recoveryMode == 2)
    {
        FractionCollectionPosition inUse = mCurrentRecoveryPosition;
        int32_t step = NOT_IN_TABLE;
        // The search continues behind the recovery position used last and starts at the first
        // installed one if there is none in the table.
        if (doesPositionExist("mCurrentRecoveryPosition", inUse, false))
        {
            mCurrPosition = mCurrentRecoveryPosition;
            step = calculateNextPositionAccordingToScheme();
        }
        else
            step = calculateFirstInstalledPosition();
        for (int32_t candidates = searchBound(); step == DONE; --candidates)
        {
            if (itIsAValidRecoveryPosition(mNextPosition, true, true) == DONE)
                break;
            // Home, as the scheme's answer when it is off, counts as no recovery position here.
            // calculateNextRecoveryPosition, in contrast, accepts home as its result.
            if (candidates <= 0 || (isSchemeOff() && mNextPosition.usedAs == FractionCollectionPosition::HOME_POS))
            {
                step = NO_FURTHER_POSITION;
                break;
            }
            mCurrPosition = mNextPosition;
            step = calculateNextPositionAccordingToScheme();
        }
        if (step != DONE)
        {
            // Whatever ended the search, callers see the one code NO_RECOVERY_POSITION.
            answer = NO_RECOVERY_POSITION;
            event = outOfPositionsError;
        }
    }
    else
        PANIC(("calculateFirstRecoveryPosition(): FRACCOL:RECOVERY:MODE " + std::to_string(recoveryMode) +
               " <-- unknown!")
                  .c_str());
    if (answer == DONE)
    {
        mNextPosition.usedAs = FractionCollectionPosition::RECOVERY_POS;
        TRACE_STREAM(execScope, 2, "calculateFirstRecoveryPosition(): " << mNextPosition.toString());
        return DONE;
    }
    // Replaces any candidate left over from the search, so the collector goes home and not to a
    // refused position.
    setNextPositionToHome();
    TRACE_STREAM(execScope, 2,
                 "calculateFirstRecoveryPosition( " << answer << " ): NO Recovery Position --> Home (err: " << event
                                                    << ")");
    if (event != 0)
        EventController::sendError(event, FIRST_RECOVERY_ERROR_PARAMETER);
    return NO_RECOVERY_POSITION;
}

int32_t DeviceFractionCollection::calculateNextRecoveryPosition(const FractionTrigger* trigger)
{
    const std::string header = "calculateNextRecoveryPosition(): " + typeName(trigger, "");
    TRACE_STREAM(execScope, 2, header);
    const FractionCollectionPosition current = mCurrPosition;
    const FractionCollectionPosition next = mNextPosition;
    int32_t answer = DONE;
    bool search = true;
    if (!cluster.isRecoveryFractionCollector() || recoveryMode == 0)
    {
        // Not recovering means staying where the collector is, with DONE as the answer.
        mNextPosition = mCurrPosition;
        search = false;
    }
    else if (trigger == nullptr || trigger->getTrigType() != FractionTrigger::TRIG_TYPE_RECOVERY_OVERFILL)
    {
        // A host's manual begin on a recovery collector comes here too: traced, and the search goes on
        // from where the collector is.
        TRACE_FORCE_STREAM(header);
        mNextPosition = mCurrPosition;
    }
    else if (recoveryOverfill == RECOVERY_OVERFILL_NEXT)
    {
        // An overfilled position must not be used again, so the step is taken before the search
        // begins, starting from the recovery position in use.
        mCurrPosition = mCurrentRecoveryPosition;
        answer = calculateNextPositionAccordingToScheme();
        search = answer == DONE;
    }
    else if (recoveryOverfill == RECOVERY_OVERFILL_WASTE)
    {
        // Overfill goes to waste: home is the target, event 4795 reports it and the answer is
        // still DONE, so the run goes on.
        setNextPositionToHome();
        TRACE_STREAM(execScope, 2, "calculateNextRecoveryPosition(): RECOVERY_OVERFILL_WASTE --> do not open valve!");
        EventController::sendEvent('V', EVENT_RECOVERY_OVERFILL_WASTE, 0);
        search = false;
    }
    else
    {
        // Every remaining setting fails with NO_RECOVERY_POSITION, but only the stop setting sends
        // an error.
        if (recoveryOverfill == RECOVERY_OVERFILL_STOP)
            EventController::sendError(ERROR_RECOVERY_OVERFILL_STOP, 0);
        answer = NO_RECOVERY_POSITION;
        search = false;
    }
    // Each position is tested at most once; home, the fall-back without positions, is taken as it is.
    for (int32_t candidates = searchBound(); search; --candidates)
    {
        if (mNextPosition.usedAs == FractionCollectionPosition::HOME_POS ||
            itIsAValidRecoveryPosition(mNextPosition, true, true) == DONE)
            break;
        mCurrPosition = mNextPosition;
        // With the bound used up, no further step is made and the case is handled like the end of
        // the positions.
        const int32_t step = candidates > 0 ? calculateNextPositionAccordingToScheme() : NO_FURTHER_POSITION;
        if (step == DONE)
            continue;
        // Setting 1 makes the lack of positions an error and ends the search. With any other value
        // home becomes the candidate, and the next pass of the loop accepts it with DONE.
        if (recoveryOutOfPositions == 1)
        {
            EventController::sendError(ERROR_NO_POSITION, 0);
            answer = NO_RECOVERY_POSITION;
            break;
        }
        setNextPositionToHome();
    }
    // Home keeps its own usedAs, so it can still be told apart from a real recovery position.
    if (answer == DONE && mNextPosition.usedAs != FractionCollectionPosition::HOME_POS)
        mNextPosition.usedAs = FractionCollectionPosition::RECOVERY_POS;
    mCurrPosition = current;
    // Only failures restore the next position; mCurrPosition is put back in any case, because the
    // search has moved it.
    if (answer != DONE)
        mNextPosition = next;
    return answer;
}

int32_t DeviceFractionCollection::getOutOfPositionsAction(bool preparing, int32_t positionKind) const
{
    std::string text = "DeviceFractionCollection::getOutOfPositionsAction(): ";
    // Error is the default: a setting without an action of its own ends here.
    int32_t action = OOP_ACTION_ERROR;
    if (positionKind == FractionCollectionPosition::RECOVERY_POS)
    {
        text += "RecoveryPos ";
        // Recovery positions have a setting of their own: 0 means waste, anything else an error.
        // The preparing argument plays no part.
        action = recoveryOutOfPositions == 0 ? OOP_ACTION_WASTE : OOP_ACTION_ERROR;
    }
    else
    {
        text += "NormalPos ";
        if (preparing)
        {
            text += "(Prep) ";
            // While preparing, only the value 3 avoids the error, and outOfPositions is not
            // consulted at all. Later, outOfPositions 0 selects the recovery collector and 1
            // waste.
            action = outOfPositionsPrepare == OOP_PREPARE_DO_NOTHING ? OOP_ACTION_DO_NOTHING : OOP_ACTION_ERROR;
        }
        else if (outOfPositions == 0)
            action = OOP_ACTION_USERECOVERY;
        else if (outOfPositions == 1)
            action = OOP_ACTION_WASTE;
    }
    TRACE_STREAM(execScope, 2, text << oopActionName(action));
    return action;
}

int32_t DeviceFractionCollection::handleOutOfPositions(const FractionTrigger* trigger, int32_t positionKind)
{
    // The flags are kept apart by kind, so a collector without recovery positions does not appear
    // to be out of normal ones.
    if (positionKind == FractionCollectionPosition::RECOVERY_POS)
        outOfRecoveryPositions = 1;
    else
        outOfNormalPositions = 1;
    setNextPositionToHome();
    // Only the trigger that moves to the start position counts as preparing; a null trigger does
    // not.
    const bool preparing =
        trigger != nullptr && trigger->getTrigType() == FractionTrigger::TRIG_TYPE_PREP_GO_TO_START_POS;
    const int32_t action = getOutOfPositionsAction(preparing, positionKind);
    // The activity is passed on whatever the action is, but only by a member that is active; the
    // && keeps an inactive one from switching.
    const bool switched = cluster.isActive() && cluster.switchActivityToNextClusterMember();
    if (action != OOP_ACTION_ERROR)
        return action;
    // If another member has taken over, the error is kept for the next begin of a fraction;
    // without a successor it is sent at once.
    if (switched)
        setErrorOnNextBeginOfFraction(ERROR_NO_POSITION, trigger != nullptr ? trigger->getTrigType() : 0, 0);
    else
        EventController::sendError(ERROR_NO_POSITION, 0);
    return OOP_ACTION_ERROR;
}

bool DeviceFractionCollection::isOutOfPositions(int32_t positionKind) const
{
    // Reports the flags that handleOutOfPositions sets, not a fresh search of the table.
    return (positionKind == FractionCollectionPosition::RECOVERY_POS ? outOfRecoveryPositions : outOfNormalPositions) !=
           0;
}

void DeviceFractionCollection::setErrorOnNextBeginOfFraction(int32_t error, int32_t trigType, int32_t parameter)
{
    TRACE_STREAM(execScope, 1,
                 "setErrorOnNextBeginOfFraction(): error " << error << " param1 " << trigType << " param2 " << parameter);
    // There is one slot only, so a later error replaces one that is still pending.
    pendingError = PendingError{error, trigType, parameter};
}

int32_t DeviceFractionCollection::setFractionCollectionOUTOFPOSITIONS(int32_t value)
{
    // Takes effect the next time positions run out: 0 and 1 have an action, other values lead to
    // an error.
    outOfPositions = value;
    TRACE_STREAM(execScope, 2, "setFractionCollectionOUTOFPOSITIONS(): " << value);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionOUTOFPOSITIONS_PREPARE(int32_t value)
{
    // Only the value 3 means do nothing; any other value makes a lack of positions during
    // preparation an error.
    outOfPositionsPrepare = value;
    TRACE_STREAM(execScope, 2, "setFractionCollectionOUTOFPOSITIONS_PREPARE(): " << value);
    return DONE;
}

int32_t DeviceFractionCollection::setFractionCollectionRECOVERY_OUTOFPOSITIONS(int32_t value)
{
    // 1 makes both recovery searches report error 4958 when positions run out. With 0 the
    // next-position search falls back to home without an error.
    recoveryOutOfPositions = value;
    TRACE_STREAM(execScope, 2, "setFractionCollectionRECOVERY_OUTOFPOSITIONS(): " << value);
    return DONE;
}
