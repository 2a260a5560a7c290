/*
 * Checks the texts of ParkPosition and the stepping rules of ParkDeck directly, without a process
 * around them. Deck gives position num the value 10 + num, so an expected 12 means position 2. The
 * other helpers read back the parked marks, the cursor and the listed lines. Counts and run times
 * are passed in by each test, which makes every expected state exact.
 */
#include "ListSignal.h"
#include "ParkDeck.h"
#include "ParkPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A deck numbered number with the positions 1 to count, valve positions 10 + num, reset as for a run.
ParkDeck Deck(int32_t count, int32_t limit = 0, int32_t number = 0)
{
    ParkDeck deck;
    deck.setNumber(number);
    for (int32_t num = 1; num <= count; ++num)
        deck.addPosition(num, 10 + num, true, number);
    // A limit of 0 sets no bound: a deck of four can still reach its fourth position.
    deck.setPositionLimit(limit);
    deck.reset(true);
    return deck;
}

std::vector<int32_t> ParkedVals(const ParkDeck& deck)
{
    std::vector<int32_t> vals;
    for (const auto& [num, position] : deck.getPositions())
    {
        // The mark is 1 after parking and 2 after a repetition, so repeated positions are
        // included.
        if (position.parked != 0)
            vals.push_back(position.val);
    }
    return vals;
}

int32_t CursorVal(const ParkDeck& deck)
{
    ParkPosition position;
    EXPECT_TRUE(deck.currentValue(position));
    return position.val;
}

std::vector<std::string> Lines(const ListSignal& list)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < list.lineCount(); ++i)
        lines.push_back(list.line(i));
    return lines;
}
}  // namespace

TEST(ParkPositionTest, StateAndPathTexts)
{
    ParkPosition position(4, 3, true);
    // The state text is value, parked mark, count and run time; the path text is value, ignore
    // flag and deck.
    EXPECT_EQ("3:0:0:0", position.stateText());
    EXPECT_EQ("3,1,0", position.pathText());
    position.markParked(7, 1234.5);
    EXPECT_EQ(1, position.parked);
    EXPECT_EQ("3:1:7:1234.5", position.stateText());
    position.markRepeated(98765432.1);
    // The run time is written with six significant digits, so a large one turns to exponent form.
    EXPECT_EQ("3:2:7:9.87654e+07", position.stateText());
    // Resets the mark and the run time and sets the deck to 2, but with false the count of 7
    // stays.
    position.clearState(2, false);
    EXPECT_EQ("3:0:7:0", position.stateText());
    EXPECT_EQ("3,1,2", position.pathText());
    // A count of 0 stands for no count and never marks a position; Parking relies on this when it
    // calls first with zeros to go back.
    position.markParked(0, 5.0);
    EXPECT_EQ(0, position.parked);
}

TEST(ParkDeckTest, TextGivesTheCursorAndEveryPositionsPathText)
{
    ParkDeck deck;
    // A deck without positions gives no text at all, not even its number.
    EXPECT_EQ("", deck.text());
    deck.setNumber(1);
    deck.addPosition(6, 6, false, 1);
    deck.addPosition(7, 7, false, 1);
    deck.reset(true);
    EXPECT_EQ("1:6; 6,0,1; 7,0,1", deck.text());
}

TEST(ParkDeckTest, EveryStepOnAnEmptyDeckHandsOutTheEmptyDeckValue)
{
    ParkDeck deck;
    // The list is evaluated from left to right on the same deck, so each step also runs after all
    // the earlier ones.
    const std::vector<ParkPosition> results = {deck.reset(true),
                                               deck.first(1, 1.0),
                                               deck.next(true, 1, 1.0),
                                               deck.advance(1, 1.0),
                                               deck.advanceSelective(1, 1.0),
                                               deck.startRepeat({}, 1, 1.0),
                                               deck.repeatNext(1, 1.0),
                                               deck.repeatBack(1, 1.0, false, false),
                                               deck.repeatFront(1, 1.0),
                                               deck.activateCurrent()};
    for (const ParkPosition& result : results)
    {
        EXPECT_EQ(0, result.num);
        EXPECT_EQ(0, result.val);
        EXPECT_FALSE(result.ignore);
    }
    EXPECT_FALSE(deck.isActive());
    // Finished and at a boundary, an empty deck makes callers report an end and not step on.
    EXPECT_TRUE(deck.isFinished());
    EXPECT_TRUE(deck.isAtBoundary(false));
}

TEST(ParkDeckTest, ASinglePositionStaysUnderTheCursorAndExhaustsTheDeck)
{
    for (const bool selective : {false, true})
    {
        SCOPED_TRACE(selective);
        ParkDeck deck = Deck(1);
        const ParkPosition result = selective ? deck.advanceSelective(1, 1.0) : deck.advance(1, 1.0);
        EXPECT_EQ(11, result.val);
        EXPECT_TRUE(deck.isExhausted());
        // Another step on the exhausted deck stays on 11 and does not fail or wrap.
        EXPECT_EQ(11, deck.next(selective, 2, 2.0).val);
    }
}

// A plain step parks the position it leaves. With a limit of 2 the first step parks 11 and the
// second parks 12, which exhausts the deck with the cursor on 13. Later steps hand out 13 again
// and park nothing.
TEST(ParkDeckTest, PlainStepsStopAtThePositionLimit)
{
    ParkDeck deck = Deck(4, 2);
    EXPECT_EQ(12, deck.next(false, 1, 1.0).val);
    EXPECT_FALSE(deck.isExhausted());
    EXPECT_EQ(13, deck.next(false, 2, 2.0).val);
    EXPECT_TRUE(deck.isExhausted());
    EXPECT_EQ((std::vector<int32_t>{11, 12}), ParkedVals(deck));
    EXPECT_EQ(13, deck.next(false, 3, 3.0).val);
    EXPECT_EQ(13, deck.next(false, 4, 4.0).val);
    EXPECT_EQ((std::vector<int32_t>{11, 12}), ParkedVals(deck));
}

TEST(ParkDeckTest, SelectiveStepsParkOnlyPositionsGivenACountOnArrival)
{
    ParkDeck deck = Deck(4);
    EXPECT_EQ(12, deck.next(true, 1, 1.0).val);  // the first position had no count: not parked
    EXPECT_EQ(13, deck.next(true, 2, 2.0).val);
    EXPECT_EQ(14, deck.next(true, 3, 3.0).val);  // from the second-last on the deck is exhausted
    EXPECT_TRUE(deck.isExhausted());
    // 12 and 13 received the counts 1 and 2 on arrival and were parked on leaving. 14 has a count
    // too, but the cursor has not left it.
    EXPECT_EQ((std::vector<int32_t>{12, 13}), ParkedVals(deck));
}

TEST(ParkDeckTest, BoundariesForwardAndBackward)
{
    ParkDeck deck = Deck(4);
    deck.first(1, 1.0);
    deck.next(false, 2, 2.0);                     // parks 11, cursor on 12 with a count
    deck.next(false, 3, 3.0);                     // parks 12, cursor on 13
    EXPECT_EQ(11, deck.repeatFront(0, 0.0).val);  // the first parked
    // Forward: a boundary when the next position holds nothing.
    EXPECT_FALSE(deck.isAtBoundary(false));
    EXPECT_EQ(12, deck.repeatNext(0, 0.0).val);
    EXPECT_TRUE(deck.isAtBoundary(false));
    // Backward: at the first position, or with look-ahead at the second.
    EXPECT_EQ(12, deck.repeatBack(0, 0.0, true, false).val);
    EXPECT_FALSE(deck.isAtBoundary(false));
    // The cursor has not moved between these two checks; only the look-ahead makes position 2 a
    // boundary.
    EXPECT_TRUE(deck.isAtBoundary(true));
    EXPECT_EQ(11, deck.repeatBack(0, 0.0, false, false).val);
    EXPECT_TRUE(deck.isAtBoundary(false));
    // Going back at the first position stays there.
    EXPECT_EQ(11, deck.repeatBack(0, 0.0, false, false).val);
    EXPECT_EQ(11, deck.repeatNext(0, 0.0).val);  // still backwards, and never past the first
}

TEST(ParkDeckTest, StartRepeatWithoutTheReferencesNumberBeginsAtTheFirstParkedSnip)
{
    // One row: the numbers parked beforehand, the number repetition should begin at, and the value
    // and parked mark expected of the position it does begin at.
    struct Case
    {
        std::vector<int32_t> parkedNums;
        int32_t referenceNum;
        int32_t expectedVal;
        int32_t expectedParkedOfIt;
    };
    const std::vector<Case> cases = {
        {{}, 3, 11, 1},      // nothing parked: the first position, marked parked
        {{2, 3}, 3, 13, 1},  // the reference's position
        {{2, 3}, 9, 12, 1},  // no such number: the first parked
        {{3}, 0, 13, 1},
    };
    for (const Case& c : cases)
    {
        ParkDeck parked = Deck(4);
        // The cursor walks the deck; the given numbers are marked parked on the way.
        for (int32_t num = 1; num <= 4; ++num)
        {
            const bool wanted = std::find(c.parkedNums.begin(), c.parkedNums.end(), num) != c.parkedNums.end();
            // The cursor already stands on position 1 after the reset. Stepping with a count of 0
            // keeps the positions passed from being parked, so only markCurrent sets marks.
            if (num > 1)
                parked.advanceSelective(0, 0.0);
            if (wanted)
                parked.markCurrent(5, 1.0);
        }
        // With 2 and 3 parked, reference 3 gives 13, while reference 9 matches no position and
        // falls back to 12, the first parked.
        const ParkPosition result = parked.startRepeat(ParkPosition(c.referenceNum, 0, false), 7, 2.0);
        EXPECT_EQ(c.expectedVal, result.val) << c.referenceNum;
        EXPECT_EQ(c.expectedParkedOfIt, result.parked);
        // Parking starts a repetition only on a fresh deck, so this keeps its next front or back
        // step from starting another.
        EXPECT_FALSE(parked.isFresh());
    }
}

// Counts tell apart snips parked at the same valve position at different times, so a late report
// about an old count must not clear a newer snip.
TEST(ParkDeckTest, LostParkedSnipClearsOnlyPositionsOfThatValueAndCount)
{
    ParkDeck deck = Deck(3);
    deck.first(4, 1.0);          // 11 parked with count 4
    deck.next(false, 5, 2.0);    // 11 parked again with count 5; the cursor on 12 takes count 5
    deck.markCurrent(5, 2.0);    // 12 parked with count 5
    deck.lostParkedSnip(12, 4);  // the value matches, the count does not
    deck.lostParkedSnip(11, 4);  // the count matches no more
    EXPECT_EQ((std::vector<int32_t>{11, 12}), ParkedVals(deck));
    deck.lostParkedSnip(12, 5);
    EXPECT_EQ((std::vector<int32_t>{11}), ParkedVals(deck));
    // Clearing the mark also takes the count back to 0, so a second report of the same loss finds
    // no match.
    EXPECT_EQ(0, deck.getPositions().at(2).countSinceRun);
}

TEST(ParkDeckTest, ListShowsTheHeaderAndOnlyParkedPositions)
{
    ListSignal empty;
    ParkDeck().list(empty, "ParkDeck (number ");
    EXPECT_EQ((std::vector<std::string>{"ParkDeck (number 0): <PathOrderNum:Parked=1:CountSinceRun:ParkRunTime>"}),
              Lines(empty));

    ParkDeck deck = Deck(3, 0, 2);
    // Taking the first position with a count parks it at once, which gives the listing one line;
    // 12 and 13 hold nothing and are left out.
    deck.first(1, 250.0);
    ListSignal list;
    deck.list(list, "RepeatDeck (number ");
    EXPECT_EQ((std::vector<std::string>{"RepeatDeck (number 2): <PathOrderNum:Parked=1:CountSinceRun:ParkRunTime>",
                                        "11:1:1:250"}),
              Lines(list));
}

// A copy keeps the marks and the active state but not the cursor. Code that copies a deck, as
// startRepetition does, has to find its position again, there by the number given to startRepeat.
TEST(ParkDeckTest, ACopyPutsItsCursorOnItsFirstPosition)
{
    ParkDeck deck = Deck(3);
    deck.first(1, 1.0);
    deck.next(false, 2, 2.0);
    EXPECT_EQ(12, CursorVal(deck));
    const ParkDeck copy = deck;
    EXPECT_EQ(11, CursorVal(copy));
    EXPECT_TRUE(copy.isActive());
}
