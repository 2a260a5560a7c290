/*
 * Checks how remote signals are identified, measured and rebuilt from bytes, and that the registry
 * agrees with the numbers and names written down here. A signal with a fixed class number is
 * written as that number followed by its body, and reading the same bytes must give an equal
 * signal, while a wrapper's number must give none. The registry tests parse the registry's own
 * text listing through one helper and compare it with hand-kept tables. The registry is a shared
 * singleton that these tests only query.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KernoraRemoteSig.h"
#include "LibraryForm.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "RemoteBytes.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteFlowLimitEventSig.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteWrapperSig.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"

namespace
{
// The signal types of the registry by class number, each with the names registered under it.
std::map<uint32_t, std::vector<std::string>> registeredSignals()
{
    // A vector per number keeps a second registration visible; a plain number-to-name map would
    // hold just one of the two names.
    std::map<uint32_t, std::vector<std::string>> types;
    std::istringstream lines(SignalRegistry::instance().list(0));
    std::string line;
    while (std::getline(lines, line))
    {
        // The text before the first separator is the number and the text after its three
        // characters is the name, so "31 - RemoteSig" adds "RemoteSig" under 31. Lines without the
        // separator are skipped, but a line that has it must start with a number, or std::stoul
        // throws.
        const size_t dash = line.find(" - ");
        if (dash != std::string::npos)
            types[static_cast<uint32_t>(std::stoul(line.substr(0, dash)))].push_back(line.substr(dash + 3));
    }
    return types;
}
}  // namespace

// Pins the byte counts that peers depend on. measure counts four bytes more than measureBody, for
// the class number in front: 23 + 4 = 27 for the base form and 29 + 4 = 33 for the Kernora form.
TEST(RemoteSigTest, BaseFormsHaveTheirSizesAndABareWrapperWritesNothingInAnyMode)
{
    RemoteSig remote;
    KernoraRemoteSig kernora;
    EXPECT_EQ(23u, RemoteSig::SERIALIZED_SIZE);
    EXPECT_EQ(23u, SignalCodec::measureBody(remote));
    EXPECT_EQ(27u, SignalCodec::measure(remote));
    EXPECT_EQ(29u, SignalCodec::measureBody(kernora));
    EXPECT_EQ(33u, SignalCodec::measure(kernora));

    RemoteWrapperSig wrapper;
    wrapper.rsid = 0x1234;
    wrapper.rmid = 2;
    // The bare 3 is tried next to the named modes to hold the wrapper to the same behaviour for
    // it: no byte, cursor or count may change.
    for (int32_t mode : {SerializeBase::MODE_SIZE, SerializeBase::MODE_READ, SerializeBase::MODE_WRITE, 3})
    {
        SCOPED_TRACE(mode);
        uint8_t buffer[4] = {1, 2, 3, 4};
        uint8_t* cursor = buffer;
        // The count starts at 0 for measuring and at 4 otherwise, and must come back unchanged. A
        // base wrapper that added or consumed anything would shift the payload of classes that
        // build on it.
        uint32_t remaining = mode == SerializeBase::MODE_SIZE ? 0 : sizeof buffer;
        wrapper.SerializeData(mode, cursor, remaining);
        EXPECT_EQ(buffer, cursor);
        EXPECT_EQ(mode == SerializeBase::MODE_SIZE ? 0u : sizeof buffer, remaining);
        EXPECT_EQ(Bytes({1, 2, 3, 4}), Bytes(buffer, buffer + 4));
    }
    // The loop included a read pass over the bytes 1 to 4, so unchanged ids show that reading
    // takes neither of them from the payload.
    EXPECT_EQ(0x1234, wrapper.rsid);
    EXPECT_EQ(2u, wrapper.rmid);
}

TEST(RemoteSigTest, ThePartnerOfASocketIdDiffersInBit15AndItsPartnerIsTheIdAgain)
{
    // The ids cover both states of the top bit and both ends of the range: 0x0000 pairs with
    // 0x8000, and 0x7FFF with 0xFFFF.
    for (uint16_t rsid : {0x0000, 0x0A41, 0x8A41, 0x7FFF, 0xFFFF})
    {
        SCOPED_TRACE(rsid);
        EXPECT_EQ(RemoteSig::SIDE_BIT, RemoteSig::partnerOf(rsid) ^ rsid);
        EXPECT_EQ(rsid, RemoteSig::partnerOf(RemoteSig::partnerOf(rsid)));
    }
    // The loop would pass for whichever bit SIDE_BIT names. This literal pair fixes it as bit 15,
    // since 0x0A41 ^ 0x8A41 = 0x8000.
    EXPECT_EQ(0x0A41, RemoteSig::partnerOf(0x8A41));
}

// Takes each class through the whole path: lookup by number, creation by the registry, writing,
// then reading at every length around the right one. The numbers are literals on purpose, because
// taking them from the classes would let a changed number pass unnoticed.
TEST(RemoteSigTest, TheClassesThatTravelWholeAreMadeByTheirFixedNumberFromExactlyTheirBytes)
{
    struct Case
    {
        // Must stay below 256, because the expected header further down puts it into a single
        // byte.
        uint32_t classId;
        std::string name;
        // Returns a raw pointer from new, which the loop puts straight into a SignalHandle. The
        // makers mostly set values other than the defaults, so that reading has to restore them
        // and cannot pass on a freshly constructed object.
        std::function<SigBase*()> filled;
    };
    const std::vector<Case> cases = {
        {31, "RemoteSig",
         [] {
             auto* s = new RemoteSig();
             s->rsid = 0x8A41;
             return s;
         }},
        {58, "RemoteAnalogOutListSig",
         [] {
             auto* s = new RemoteAnalogOutListSig();
             // Each of the six lists gets two entries, and one text is empty, so a text of length
             // zero also has to survive the round trip.
             s->setChannelIds({1, 2});
             s->setTexts1({"a", "bc"});
             s->setTexts2({"", "d"});
             s->setNumbers1({FixedPoint(1), FixedPoint(2)});
             s->setNumbers2({FixedPoint(3), FixedPoint(4)});
             s->setNumbers3({FixedPoint(5), FixedPoint(6)});
             return s;
         }},
        {59, "RemoteAnalogOutCommandSig",
         [] {
             auto* s = new RemoteAnalogOutCommandSig();
             s->setChannel(4);
             return s;
         }},
        {60, "RemoteAnalogOutDataSig",
         [] {
             auto* s = new RemoteAnalogOutDataSig();
             s->setValues({1, 2, 3});
             return s;
         }},
        {65, "RemoteDqnValvePosSig", [] { return new RemoteDqnValvePosSig(1, 0); }},
        {70, "KernoraRemoteSig",
         [] {
             auto* s = new KernoraRemoteSig();
             s->data32 = 9;
             return s;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SignalType* type = SignalRegistry::instance().find(c.classId, SignalRegistry::LIST_SIGNALS);
        // A failed ASSERT leaves the whole test, not just this case. That is needed here because
        // the next line dereferences the type.
        ASSERT_NE(nullptr, type);
        EXPECT_EQ(c.name, type->getName());
        // Goes through the registry's factory alone, without any bytes, so a wrong factory shows
        // up separately from a wrong reader.
        SignalHandle<> made(signalCast<SigBase>(type->create()));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.classId, made->getType().getClassId());
        EXPECT_NE(nullptr, signalCast<RemoteSig>(made.get()));

        SignalHandle<> original(c.filled());
        // The buffer is sized by measure, so write must succeed with exactly that many bytes; a
        // measure that disagrees with write fails here or in the comparisons below.
        Bytes nested(SignalCodec::measure(*original));
        ASSERT_TRUE(SignalCodec::write(*original, nested.data(), static_cast<uint32_t>(nested.size())));
        // The class number comes first with its high byte in front, so 58 is written as 0, 0, 0,
        // 58. The rest must equal what bytesOf gives for the body alone.
        EXPECT_EQ(Bytes({0, 0, 0, static_cast<uint8_t>(c.classId)}), Bytes(nested.begin(), nested.begin() + 4));
        EXPECT_EQ(bytesOf(*original), Bytes(nested.begin() + 4, nested.end()));
        // Tries every truncated prefix, the exact length and one byte too many. For RemoteSig,
        // with 27 bytes, lengths 0 to 26 and 28 must give null and only 27 a signal.
        for (size_t length = 0; length <= nested.size() + 1; ++length)
        {
            // min keeps the end iterator inside nested when length is one past its size; resize
            // then supplies the extra zero byte. For the other lengths resize changes nothing.
            Bytes stream(nested.begin(), nested.begin() + std::min(length, nested.size()));
            stream.resize(length, 0);
            SignalHandle<> read(
                SignalCodec::read(stream.data(), static_cast<uint32_t>(stream.size()), SignalCodec::Origin::Outside));
            EXPECT_EQ(length == nested.size(), read != nullptr) << length << " bytes";
            if (read != nullptr)
            {
                // Writing the rebuilt signal again compares all serialized fields at once, without
                // a getter for each class.
                EXPECT_EQ(bytesOf(*original), bytesOf(*read));
            }
        }
    }
    // 31 is the 27 bytes of a bare RemoteSig with its class number, plus four bytes of this class.
    RemoteDqnValvePosSig valve(1, 0);
    EXPECT_EQ(31u, SignalCodec::measure(valve));
}

TEST(RemoteSigTest, AWrapperNumberInANestedStreamGivesNoSignal)
{
    // Writing a wrapper this way succeeds, so the null below comes from the reading side. Wrappers
    // are therefore not rebuilt from a nested stream by their class number, and the caller gets a
    // reason in the error text.
    RemoteTorvilanCommandSig command(RemoteTorvilanCommandSig::SSV, RemoteTorvilanCommandSig::INIT);
    Bytes nested(SignalCodec::measure(command));
    ASSERT_TRUE(SignalCodec::write(command, nested.data(), static_cast<uint32_t>(nested.size())));
    std::string error;
    EXPECT_EQ(nullptr, SignalCodec::read(nested.data(), static_cast<uint32_t>(nested.size()),
                                         SignalCodec::Origin::Outside, &error));
    EXPECT_FALSE(error.empty());
}

TEST(RemoteSigTest, TheRegistryHoldsEveryRemoteSignalNameOnce)
{
    // The check runs from this list to the registry, so a new remote class comes under it once its
    // name is added here.
    const std::vector<std::string> names = {"RemoteSig",
                                            "RemoteAnalogOutListSig",
                                            "RemoteAnalogOutCommandSig",
                                            "RemoteAnalogOutDataSig",
                                            "RemoteDqnValvePosSig",
                                            "KernoraRemoteSig",
                                            "RemoteWrapperSig",
                                            "RemoteBroadcastMessageSig",
                                            "PartnerMessageSig",
                                            "RemoteTorvilanCommandSig",
                                            "RemoteTorvilanEventSig",
                                            "GPIOCommandSig",
                                            "GPIOEventSig",
                                            "PeakDetDataSig",
                                            "PeakDetEventSig",
                                            "PeakDet_2DataSig",
                                            "PeakDet_2EventSig",
                                            "RemoteTemperatureSig",
                                            "RemotePressLimitEventSig",
                                            "RemotePressLimitEventWrapperSig",
                                            "CanSlaveValveCommandSig",
                                            "CanSlaveValveEventSig",
                                            "RemoteValvePositionSig",
                                            "RemoteFlowLimitEventSig",
                                            "RemoteFlowLimitEventWrapperSig",
                                            "FCClusterBroadcastSig",
                                            "RemoteActFlowCmdWrapperSig",
                                            "RemoteActFlowEventSig",
                                            "RemoteActFlowEventWrapperSig",
                                            "RemoteValveFlowEventSig",
                                            "RemoteValveFlowEventWrapperSig",
                                            "RemoteCountVolumeEventSig",
                                            "RemoteCountVolumeEventWrapperSig",
                                            "RemotePressureInfoEventSig",
                                            "RemotePressureInfoEventWrapperSig",
                                            "RemotePressureWaitEventSig",
                                            "RemotePressureWaitEventWrapperSig",
                                            "RemoteWaitVolumeEventSig",
                                            "RemoteWaitVolumeEventWrapperSig",
                                            "RemoteWaitVolumeIDEventSig",
                                            "RemoteWaitVolumeIDEventWrapperSig",
                                            "RemoteDevicePressEventSig",
                                            "RemoteDevicePressEventWrapperSig",
                                            "RemoteFlowProfileEventSig",
                                            "RemoteFlowProfileEventWrapperSig",
                                            "RemoteCbltAndPressWrapperSig",
                                            "RemoteFlowmetraFlowCmdSig",
                                            "RemoteFlowmetraFlowEventSig",
                                            "RemotePressFreezeWrapperSig",
                                            "RemoteEquilTriggerWrapperSig"};
    // Turns the listing round, from name to numbers, so that a name registered under two numbers
    // ends up with two entries.
    std::map<std::string, std::vector<uint32_t>> numbersOf;
    for (const auto& [classId, registered] : registeredSignals())
    {
        for (const std::string& name : registered)
            numbersOf[name].push_back(classId);
    }
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        // operator[] makes an empty vector for a missing name, so an absent class fails here with
        // size 0. The check also guards front() below, which must not be called on an empty
        // vector.
        ASSERT_EQ(1u, numbersOf[name].size());
        const uint32_t classId = numbersOf[name].front();
        // The number alone decides what is expected: below FIRST_NEW_ID the type must have a
        // factory, and from there upward it must have none. RemoteSig, with 31, is on the factory
        // side.
        const bool fixed = classId < SignalRegistry::FIRST_NEW_ID;
        EXPECT_EQ(fixed,
                  SignalRegistry::instance().find(classId, SignalRegistry::LIST_SIGNALS)->getFactory() != nullptr);
    }
    // The program carries the flow-limit event under a number of its own and has its wrapper twin.
    static_assert(!LIBRARY_FORM);
    // The library's number must stay free as well: LIST_ALL finds no type of any kind under
    // LIBRARY_CLASS_ID.
    EXPECT_GE(RemoteFlowLimitEventSig::classId(), SignalRegistry::FIRST_NEW_ID);
    EXPECT_EQ(nullptr,
              SignalRegistry::instance().find(RemoteFlowLimitEventSig::LIBRARY_CLASS_ID, SignalRegistry::LIST_ALL));
}

// The fixed class numbers of the program's signals: every one belongs to one class only, so that a
// signal that travels whole is rebuilt as the class that sent it.
TEST(RemoteSigTest, TheProgramsFixedClassNumbersAreUnique)
{
    // Gaps in the numbering are not checked by this table. A number below FIRST_NEW_ID that is
    // missing here is still covered by the second loop, though only against double use.
    const std::map<uint32_t, std::string> fixed = {{0, "SigContainer"},
                                                   {2, "SigProcessCtrl"},
                                                   {4, "SigFast"},
                                                   {5, "SigSyncAck"},
                                                   {6, "SigTrace"},
                                                   {7, "SigTraceStream"},
                                                   {8, "SigPlain"},
                                                   {9, "AbortSignal"},
                                                   {10, "AbortRequest"},
                                                   {11, "AbortDone"},
                                                   {12, "AbortBegin"},
                                                   {13, "AbortEnd"},
                                                   {17, "TotabSignal"},
                                                   {25, "TimePatternSig"},
                                                   {31, "RemoteSig"},
                                                   {33, "SyncSignal"},
                                                   {45, "OpSeqActionWait"},
                                                   {46, "OpSeqActionSerial"},
                                                   {47, "OpSeqActionParallel"},
                                                   {52, "OpSeqActionGeneric"},
                                                   {56, "TriggerSignal"},
                                                   {57, "EventSignal"},
                                                   {58, "RemoteAnalogOutListSig"},
                                                   {59, "RemoteAnalogOutCommandSig"},
                                                   {60, "RemoteAnalogOutDataSig"},
                                                   {65, "RemoteDqnValvePosSig"},
                                                   {70, "KernoraRemoteSig"}};
    const std::map<uint32_t, std::vector<std::string>> registered = registeredSignals();
    for (const auto& [classId, name] : fixed)
    {
        SCOPED_TRACE(name);
        // count on a map is 0 or 1, so this checks presence and protects the at() call below.
        // Uniqueness comes from comparing the whole vector of names with a single name.
        ASSERT_EQ(1u, registered.count(classId));
        EXPECT_EQ(std::vector<std::string>{name}, registered.at(classId));
    }
    for (const auto& [classId, names] : registered)
    {
        if (classId < SignalRegistry::FIRST_NEW_ID)
        {
            EXPECT_EQ(1u, names.size()) << classId << " is registered " << names.size() << " times";
        }
    }
    // The one fixed number of a type that is not a signal.
    const SignalType* cookie = SignalRegistry::instance().find(51, SignalRegistry::LIST_ALL);
    ASSERT_NE(nullptr, cookie);
    EXPECT_EQ(std::string("OpSeqCookie"), cookie->getName());
    // The listing behind registered leaves this type out although LIST_ALL finds it, so neither
    // loop above would notice a change to number 51.
    EXPECT_EQ(0u, registered.count(51));
}
