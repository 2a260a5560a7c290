#include "Parking.h"
#include "ParkingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Deck 0 with the valve positions 11 to 14, deck 1 with 21 and 22.
const std::vector<PathEntry> TWO_DECKS = {{1, 11, true, 0}, {2, 12, true, 0}, {3, 13, true, 0},
                                          {4, 14, true, 0}, {5, 21, true, 1}, {6, 22, true, 1}};

void Accept(Parking& parking, DiagBuffer& buffer, const std::vector<PathEntry>& entries)
{
    DefinePath(parking, 1, entries);
    parking.acceptPath(parking.pathCrc(), buffer);
}

std::vector<int32_t> ParkedVals(const ParkDeck& deck)
{
    std::vector<int32_t> vals;
    for (const auto& [num, position] : deck.getPositions())
    {
        if (position.parked != 0)
            vals.push_back(position.val);
    }
    return vals;
}

struct Step
{
    const char* name;
    ParkPosition (*run)(Parking&);
    int32_t val;
    int32_t bnd;
    int32_t parkCount;
};

ParkPosition StartParking(Parking& p) { return p.startParking(); }
ParkPosition NextParking(Parking& p) { return p.nextParking(true); }
ParkPosition NextParkingNoCount(Parking& p) { return p.nextParking(false); }
ParkPosition DoneParking(Parking& p) { return p.doneParking(); }
ParkPosition NextRepetition(Parking& p) { return p.nextRepetition(); }
ParkPosition FrontRepetition(Parking& p) { return p.frontRepetition(); }
ParkPosition BackRepetition(Parking& p) { return p.backRepetition(false); }
ParkPosition BackRepetitionKeep(Parking& p) { return p.backRepetition(true); }
ParkPosition DoneRepetitions(Parking& p) { return p.doneRepetitions(); }

// Runs the steps on a freshly accepted two-deck path and checks each handed-out record. The checks name
// their step themselves: they run on the block's thread, where a scoped trace of the test framework would
// outlive the thread.
void RunSteps(Parking& parking, const std::vector<Step>& steps, const std::string& what = {})
{
    for (const Step& step : steps)
    {
        const ParkPosition out = step.run(parking);
        EXPECT_EQ(step.val, out.val) << what << step.name;
        EXPECT_EQ(step.bnd, out.bnd) << what << step.name;
        EXPECT_EQ(step.parkCount, parking.getParkCount()) << what << step.name;
    }
}
}  // namespace

class ParkingSequenceTest : public ::testing::Test
{
protected:
    ParkingBlock block;
};

TEST_F(ParkingSequenceTest, SelectiveParkingOnAFreshDeck)
{
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        Accept(parking, buffer, TWO_DECKS);
        RunSteps(parking, {{"start", StartParking, 12, 1, 1},
                           {"next", NextParking, 13, 2, 2},
                           {"next to the end", NextParking, 14, 3, 3},
                           {"done", DoneParking, 14, 3, 3}});
        EXPECT_TRUE(parking.isSelective());
        EXPECT_TRUE(parking.getParkDeck().isExhausted());
        EXPECT_EQ((std::vector<int32_t>{12, 13}), ParkedVals(parking.getParkDeck()));
    });
}

TEST_F(ParkingSequenceTest, PlainParkingAndItsEdges)
{
    block.run([](DiagBuffer& buffer) {
        struct Case
        {
            const char* what;
            std::vector<Step> steps;
        };
        const std::vector<Case> cases = {
            {"plain next parks the first", {{"next", NextParking, 12, 2, 1}}},
            {"next without count change",
             {{"next", NextParkingNoCount, 12, 2, 0}, {"next", NextParkingNoCount, 13, 2, 0}}},
            {"done on an untouched deck", {{"done", DoneParking, 11, 4, 1}}},
            {"plain to the end",
             {{"next", NextParking, 12, 2, 1},
              {"next", NextParking, 13, 2, 2},
              {"next", NextParking, 14, 3, 3},
              {"next", NextParking, 14, 3, 3},
              {"done", DoneParking, 14, 3, 4}}},
            {"start again on an active deck", {{"next", NextParking, 12, 2, 1}, {"start", StartParking, 11, 1, 1}}},
        };
        for (const Case& c : cases)
        {
            Parking parking;
            Accept(parking, buffer, TWO_DECKS);
            RunSteps(parking, c.steps, std::string(c.what) + ": ");
            EXPECT_FALSE(parking.isSelective()) << c.what;
        }
    });
}

TEST_F(ParkingSequenceTest, ASinglePositionDeckParksItsOnlyPosition)
{
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        Accept(parking, buffer, {{1, 7, true, 0}, {2, 8, true, 1}});
        RunSteps(parking, {{"next", NextParking, 7, 3, 1}, {"next", NextParking, 7, 3, 2}});
        const ParkPosition out = parking.nextParking(false);
        EXPECT_EQ(1, out.snipRepeat);
        EXPECT_EQ(2, parking.getParkCount());
    });
}

TEST_F(ParkingSequenceTest, RepetitionSwapsTheDecksAndReplaysTheParkedSnips)
{
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        Accept(parking, buffer, TWO_DECKS);
        RunSteps(parking,
                 {{"next", NextParking, 12, 2, 1}, {"next", NextParking, 13, 2, 2}, {"next", NextParking, 14, 3, 3}});
        // 11, 12 and 13 are parked; the repetition begins at the park deck's current position.
        const ParkPosition start = parking.startRepetition();
        EXPECT_EQ(2, start.snipRepeat);
        EXPECT_EQ(1, start.bnd);
        EXPECT_EQ(0, parking.getRepeatDeck().getNumber());
        EXPECT_EQ(1, parking.getParkDeck().getNumber());
        EXPECT_FALSE(parking.getParkDeck().isActive());
        EXPECT_FALSE(parking.isParkDeckFirst());
        RunSteps(parking, {{"front", FrontRepetition, 11, 2, 3},
                           {"next", NextRepetition, 12, 2, 3},
                           {"next", NextRepetition, 13, 3, 3},
                           {"back", BackRepetition, 12, 2, 3},
                           {"back, no position change", BackRepetitionKeep, 12, 2, 3},
                           {"back to the first", BackRepetition, 11, 3, 3},
                           {"done", DoneRepetitions, 11, 3, 3}});
        // The counts stay after the repetition; the parked states are cleared.
        const ParkDeck& repeated = parking.getRepeatDeck();
        EXPECT_TRUE(ParkedVals(repeated).empty());
        EXPECT_EQ(1, repeated.getPositions().at(1).countSinceRun);
        EXPECT_EQ(2, repeated.getPositions().at(2).countSinceRun);
    });
}

TEST_F(ParkingSequenceTest, AFrontOrBackStepOnAFreshRepeatDeckStartsTheRepetition)
{
    block.run([](DiagBuffer& buffer) {
        for (const bool front : {true, false})
        {
            Parking parking;
            Accept(parking, buffer, TWO_DECKS);
            parking.nextParking(true);
            parking.nextParking(true);  // 11 and 12 parked, cursor on 13
            const ParkPosition out = front ? parking.frontRepetition() : parking.backRepetition(false);
            EXPECT_EQ(0, parking.getRepeatDeck().getNumber()) << front;
            EXPECT_EQ(2, out.snipRepeat) << front;
            // Front: the first parked snip, with the next one parked: code 1. Back from 13: 12, code 1.
            EXPECT_EQ(front ? 11 : 12, out.val) << front;
            EXPECT_EQ(1, out.bnd) << front;
        }
    });
}

TEST_F(ParkingSequenceTest, SelectiveBackStepsRepeatThePositionUnderTheCursor)
{
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        Accept(parking, buffer, TWO_DECKS);
        RunSteps(parking, {{"start", StartParking, 12, 1, 1}, {"next", NextParking, 13, 2, 2}});
        ASSERT_TRUE(parking.isSelective());
        parking.startRepetition();
        const ParkPosition first = parking.backRepetition(false);
        const ParkPosition again = parking.backRepetition(false);
        EXPECT_EQ(first.val, again.val);
    });
}

TEST_F(ParkingSequenceTest, ASingleDeckPathIsBothParkAndRepeatDeck)
{
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        Accept(parking, buffer, {{1, 11, true, 3}, {2, 12, true, 3}, {3, 13, true, 3}});
        EXPECT_EQ(3, parking.getRepeatDeck().getNumber());
        parking.nextParking(true);
        parking.startRepetition();
        EXPECT_EQ(3, parking.getParkDeck().getNumber());
        EXPECT_EQ(3, parking.getRepeatDeck().getNumber());
        EXPECT_TRUE(ParkedVals(parking.getParkDeck()).empty());
        EXPECT_FALSE(parking.getParkDeck().isActive());
        EXPECT_EQ((std::vector<int32_t>{11}), ParkedVals(parking.getRepeatDeck()));
    });
}

TEST_F(ParkingSequenceTest, SignalReactions)
{
    block.run([](DiagBuffer& buffer) {
        Parking parking;
        Accept(parking, buffer, TWO_DECKS);
        parking.runStart();
        parking.preParking();  // marks the first position with count 1
        EXPECT_EQ(1, parking.getParkCount());
        EXPECT_EQ((std::vector<int32_t>{11}), ParkedVals(parking.getParkDeck()));
        parking.lostParking(0, 99, 1);  // no position matches: the count goes down all the same
        EXPECT_EQ(0, parking.getParkCount());
        EXPECT_EQ((std::vector<int32_t>{11}), ParkedVals(parking.getParkDeck()));
        parking.lostParking(0, 11, 1);
        EXPECT_TRUE(ParkedVals(parking.getParkDeck()).empty());

        // With a limit of 2, plain parking ends on the third position.
        parking.setPositionLimit(2);
        parking.loadDecks();
        RunSteps(parking,
                 {{"next", NextParking, 12, 2, 0}, {"next", NextParking, 13, 3, 1}, {"next", NextParking, 13, 3, 1}});
    });
}

TEST_F(ParkingSequenceTest, WithoutAnActivePathNothingIsLoaded)
{
    Parking parking;
    const ParkPosition loaded = parking.loadDecks();
    EXPECT_EQ(-1, loaded.val);
    EXPECT_EQ(-1, loaded.num);
    EXPECT_FALSE(loaded.ignore);
    EXPECT_TRUE(parking.isParkDeckFirst());
    int32_t code = 0;
    ParkPosition out;
    parking.currentPosition(code, out);
    EXPECT_EQ(680, code);
    ParkPosition a, b;
    EXPECT_FALSE(parking.bothCurrent(a, b));
    const ParkPosition step = parking.startParking();
    EXPECT_EQ(0, step.val);
    EXPECT_TRUE(parking.getParkDeck().isEmpty());
}
