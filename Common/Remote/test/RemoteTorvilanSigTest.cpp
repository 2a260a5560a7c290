#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PanicRecorder.h"
#include "RemoteBytes.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"

namespace
{
using Command = RemoteTorvilanCommandSig;
using Event = RemoteTorvilanEventSig;

Command command(uint16_t hardware, uint16_t code, uint16_t reply, const std::function<void(Command&)>& more = {})
{
    Command signal(hardware, code);
    signal.setReply(reply);
    if (more)
        more(signal);
    return signal;
}

// An event as the factory form reads it from a payload.
std::string eventTextOf(const Bytes& payload)
{
    Event event;
    EXPECT_TRUE(readFromOutside(event, payload));
    return event.toString();
}
}  // namespace

TEST(RemoteTorvilanSigTest, ACommandShowsItsCodesByNameAndItsParametersByHardware)
{
    struct Case
    {
        Command signal;
        std::string text;
    };
    const Case cases[] = {
        {command(Command::SSV, Command::CLER, Command::OK), "command CLER"},
        {command(Command::SSV, 9, Command::OK), "command 9"},
        {command(Command::PMP, Command::LOCK, Command::OK, [](Command& s) { s.setModule("P5160K:DEAAB00002"); }),
         "command LOCK for hardware PMP with reply OK module P5160K:DEAAB00002"},
        {command(Command::VLV_1, Command::UNLOCK, Command::ERR_LOCKED),
         "command UNLOCK for hardware VLV_1 with reply ERR_LOCKED"},
        {command(Command::SSV, Command::SWITCH, Command::SSV_NOT_PRESENT, [](Command& s) { s.setSSV(0, 1); }),
         "command SWITCH for hardware SSV with reply SSV_NOT_PRESENT parameters SSV_A SSV_1"},
        {command(Command::SSV, Command::INIT, Command::OK, [](Command& s) { s.setSSV(1, 0); }),
         "command INIT for hardware SSV with reply OK parameters SSV_B SSV_0"},
        {command(Command::SSV, Command::OFF, Command::OK, [](Command& s) { s.setSSV(5, 7); }),
         "command OFF for hardware SSV with reply OK parameters 5 7"},
        {command(Command::PMP, Command::PURGE_VOL, Command::PMP_DRAW_ERROR, [](Command& s) { s.setPump(10, 20, 30); }),
         "command PURGE_VOL for hardware PMP with reply PMP_DRAW_ERROR volume 10 time 20 flow 30"},
        {command(Command::VLV_2, Command::SWITCH, 9, [](Command& s) { s.setPosition(300); }),
         "command SWITCH for hardware VLV_2 with reply 9 position 44"},
        {command(7, Command::ABORT, 35), "command ABORT for hardware 7 with reply 35"},
        {command(Command::VLV_1, Command::PURGE_TIME, Command::VLV_HARDWARE),
         "command PURGE_TIME for hardware VLV_1 with reply VLV_HARDWARE position 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, c.signal.toString());
    }
}

TEST(RemoteTorvilanSigTest, TheModuleIdOfALockKeepsItsSeventeenCharactersAndAShortProductNumberAsStored)
{
    Command lock(Command::SSV, Command::LOCK);
    lock.setModule("P5160K:DEAAB00002");
    EXPECT_EQ("P5160K:DEAAB00002", lock.getModule());
    lock.setModule("P51");
    EXPECT_EQ("P51:", lock.getModule());

    // A product number of four characters, as another module stores it.
    Command read;
    ASSERT_TRUE(readFromOutside(read, hex("0000 0000 0000 50353136 0000 44454141423030303032")));
    EXPECT_EQ(Command::LOCK, read.getCommand());
    EXPECT_EQ("P516:DEAAB00002", read.getModule());
}

TEST(RemoteTorvilanSigTest, AnEventShowsItsCodeAndItsFlags)
{
    struct Case
    {
        std::string text;
        std::function<std::string()> shown;
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const Case cases[] = {
        {"event EV_LEAK  ERROR", [] { return Event(Event::EV_LEAK, true).toString(); }},
        {"event EV_FAN_FAILED  OK", [] { return Event(Event::EV_FAN_FAILED, false).toString(); }},
        {"event EV_SSV_OVERCURRENT", [] { return Event(Event::EV_SSV_OVERCURRENT).toString(); }},
        {"event EV_LOCK from hardware VLV_1 LOCKED", [] { return Event(Event::EV_LOCK, 2, true).toString(); }},
        {"event EV_LOCK from hardware 9 NOT LOCKED", [] { return Event(Event::EV_LOCK, 9, false).toString(); }},
        {"event EV_CONFIG from hardware SSV NOT LOCKED PRESENT Cube 1",
         [] { return Event(Event::EV_CONFIG, 0, false, true, "Cube 1").toString(); }},
        {"event EV_CONFIG from hardware PMP LOCKED NOT PRESENT ABCDEFGHIJKLMNOPQRS",
         [] { return Event(Event::EV_CONFIG, 1, true, false, "ABCDEFGHIJKLMNOPQRS").toString(); }},
        // A text of 20 characters or more fills the field without a terminator: its 20 characters show.
        {"event EV_CONFIG from hardware PMP LOCKED NOT PRESENT " + twenty,
         [twenty] { return Event(Event::EV_CONFIG, 1, true, false, twenty).toString(); }},
        {"event EV_CONFIG from hardware PMP LOCKED NOT PRESENT " + twenty,
         [twenty] { return Event(Event::EV_CONFIG, 1, true, false, twenty + "UVWXY").toString(); }},
        {"event EV_CONFIG from hardware VLV_2 NOT LOCKED PRESENT " + twenty,
         [] { return eventTextOf(hex("0003 0003 0000 0001 4142434445464748494A4B4C4D4E4F5051525354")); }},
        {"event 7", [] { return eventTextOf(hex("0007")); }},
        {"event EV_LEAK  OK", [] { return eventTextOf(hex("0000 0000")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, c.shown());
    }
    Event config(Event::EV_CONFIG, 1, true, false, twenty + "UVWXY");
    EXPECT_EQ(twenty, config.getText());
}

TEST(RemoteTorvilanSigTest, AnEventConstructorGivenAnotherCodePanics)
{
    struct Case
    {
        std::string label;
        std::function<void()> construct;
        bool accepted;
    };
    const Case cases[] = {
        {"overcurrent", [] { Event event(Event::EV_SSV_OVERCURRENT); }, true},
        {"leak as overcurrent", [] { Event event(Event::EV_LEAK); }, false},
        {"leak", [] { Event event(Event::EV_LEAK, true); }, true},
        {"fan", [] { Event event(Event::EV_FAN_FAILED, false); }, true},
        {"lock as leak", [] { Event event(Event::EV_LOCK, true); }, false},
        {"lock", [] { Event event(Event::EV_LOCK, 1, true); }, true},
        {"config as lock", [] { Event event(Event::EV_CONFIG, 1, true); }, false},
        {"config", [] { Event event(Event::EV_CONFIG, 1, true, true, "x"); }, true},
        {"lock as config", [] { Event event(Event::EV_LOCK, 1, true, true, "x"); }, false},
        {"unnamed as overcurrent", [] { Event event(9); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        PanicRecorder panics;
        c.construct();
        EXPECT_EQ(c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"unexpected event"},
                  panics.Texts());
    }
}

TEST(RemoteTorvilanSigTest, AValvePositionKeepsItsLowEightBits)
{
    Command valve(Command::VLV_1, Command::SWITCH);
    valve.setPosition(300);
    EXPECT_EQ(44, valve.getPosition());
    valve.setPosition(255);
    EXPECT_EQ(255, valve.getPosition());
}
