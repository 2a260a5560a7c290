/*
 * Checks the signals that core management exchanges: their registration, their class relations and
 * the data they carry. The registry test walks all nine classes with one loop, while the others
 * build signals directly and read them back through their getters without sending them. No process
 * is needed for that, so nothing here depends on timing.
 */
#include "CoreManagementCanSlaveSignals.h"
#include "CoreManagementControlSignals.h"
#include "CoreManagementInitSignals.h"
#include "InitSignal.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The byte count of the signal's stream.
uint32_t StreamSize(SigBase& signal)
{
    // In size mode nothing is written, so a null cursor will do; the byte count comes back through
    // size.
    uint8_t* cursor = nullptr;
    uint32_t size = 0;
    signal.SerializeData(SerializeBase::MODE_SIZE, cursor, size);
    return size;
}
}  // namespace

TEST(CoreManagementSignals, NineClassesRegisteredByNameWithNumbersOfTheirOwnAndNoFactory)
{
    // The handles own the signals made here and release them when the vector goes.
    std::vector<SignalHandle<>> signals;
    signals.emplace_back(new CoreManagementInitBaseSignal);
    signals.emplace_back(new CoreManagementInitSignal);
    signals.emplace_back(new CoreManagementDeInitSignal);
    signals.emplace_back(new TerminateCoreManagementSignal);
    signals.emplace_back(new AddRemoveCoreSignal(true, "P5107K", "DE12345678"));
    signals.emplace_back(new CanSlaveAdminEnableSignal);
    signals.emplace_back(new CanSlaveHostRemovedSig("P5107K", "DE12345678"));
    signals.emplace_back(new CanSlaveHostingQuerySignal(3, "P5107K", "009.01"));
    signals.emplace_back(new CanSlaveInterfaceRevisionQuerySig("P5107K", "DE12345678"));
    // Must stay in the order of the signals above, because the loop pairs the two lists by index.
    const std::vector<std::string> names = {
        "CoreManagementInitBaseSignal", "CoreManagementInitSignal",  "CoreManagementDeInitSignal",
        "TerminateCoreManagementSignal", "AddRemoveCoreSignal",      "CanSlaveAdminEnableSignal",
        "CanSlaveHostRemovedSig",        "CanSlaveHostingQuerySignal", "CanSlaveInterfaceRevisionQuerySig",
    };
    std::set<uint32_t> ids;
    for (size_t index = 0; index < signals.size(); ++index)
    {
        const SignalType& type = signals[index]->getType();
        EXPECT_EQ(names[index], type.getName());
        EXPECT_EQ(SignalType::KIND_SIGNAL, type.getKind());
        // Numbers from FIRST_NEW_ID upwards are the ones given to classes that bring no number of
        // their own.
        EXPECT_GE(type.getClassId(), SignalRegistry::FIRST_NEW_ID) << names[index];
        EXPECT_EQ(&type, SignalRegistry::instance().find(type.getClassId(), SignalRegistry::LIST_SIGNALS));
        // They travel as objects only: none is made again from a number, and the stream is the header.
        EXPECT_EQ(nullptr, SignalRegistry::instance().create(type.getClassId())) << names[index];
        EXPECT_EQ(SigBase::HEADER_SIZE, StreamSize(*signals[index])) << names[index];
        // A set drops duplicates, so it ends up as large as the signal list just when no two
        // classes share a number.
        ids.insert(type.getClassId());
    }
    EXPECT_EQ(signals.size(), ids.size());
}

TEST(CoreManagementSignals, PhaseSignalsShareTheirBaseClassOnly)
{
    CoreManagementDeInitSignal deinitObject;
    CoreManagementInitSignal initObject;
    TerminateCoreManagementSignal terminateObject;
    // The casts start from base class pointers, so the outcome rests on each object's registered
    // type and not on its declared one.
    SigBase* deinit = &deinitObject;
    SigBase* init = &initObject;
    SigBase* terminate = &terminateObject;
    EXPECT_EQ(&deinitObject, signalCast<CoreManagementInitBaseSignal>(deinit));
    EXPECT_EQ(nullptr, signalCast<CoreManagementInitSignal>(deinit));
    EXPECT_EQ(&initObject, signalCast<CoreManagementInitBaseSignal>(init));
    EXPECT_EQ(nullptr, signalCast<CoreManagementDeInitSignal>(init));
    // The terminate signal is outside the family: a handler that looks for the common phase base
    // does not catch it.
    EXPECT_EQ(nullptr, signalCast<CoreManagementInitBaseSignal>(terminate));
}

TEST(CoreManagementSignals, DirectoryTakesInitSignalNamesWithoutReplacingAndForgetsNames)
{
    CoreManagementInitSignal signal;
    EXPECT_EQ(0u, signal.getPhase());
    EXPECT_TRUE(signal.getDirectory().empty());
    signal.setPhase(4);
    EXPECT_EQ(4u, signal.getPhase());

    InitSignal init(0, 0);
    init.registerProcess("Tavok", 11);
    init.registerProcess("VeltoNetwork", 12);
    signal.addAll(init.getPidMap());
    InitSignal later(0, 0);
    // "Tavok" is already in the directory with 11, so the 99 given here is ignored while the new
    // name "Parser" is added.
    later.registerProcess("Tavok", 99);
    later.registerProcess("Parser", 13);
    signal.addAll(later.getPidMap());
    EXPECT_EQ((CoreManagementInitBaseSignal::Directory{{"Parser", 13}, {"Tavok", 11}, {"VeltoNetwork", 12}}),
              signal.getDirectory());

    // An unknown name is no error and leaves all three entries as they are.
    signal.removeName("Absent");
    EXPECT_EQ(3u, signal.getDirectory().size());
    signal.removeName("Tavok");
    EXPECT_EQ((CoreManagementInitBaseSignal::Directory{{"Parser", 13}, {"VeltoNetwork", 12}}), signal.getDirectory());
}

TEST(CoreManagementSignals, HostingAndRevisionQueriesStartUnanswered)
{
    // A query travels to its receiver and back as the same object: the constructor sets the
    // question, and the setters fill in the answer.
    CanSlaveHostingQuerySignal hosting(7, "P5107K", "009.01-001.02");
    EXPECT_EQ(7, hosting.getSlaveId());
    EXPECT_EQ("P5107K", hosting.getSlaveType());
    EXPECT_EQ("009.01-001.02", hosting.getRevision());
    EXPECT_FALSE(hosting.isHostable());
    hosting.setHostable(true);
    EXPECT_TRUE(hosting.isHostable());

    CanSlaveInterfaceRevisionQuerySig revision("P5108K", "DE12345678");
    EXPECT_EQ("P5108K", revision.getSlaveType());
    EXPECT_EQ("DE12345678", revision.getSerial());
    // An empty text is the unanswered state, so a sender can tell it from a revision that was
    // filled in.
    EXPECT_EQ("", revision.getFwRevision());
    EXPECT_EQ("", revision.getOptions());
    revision.setFwRevision("A.01.02");
    revision.setOptions("OPT");
    EXPECT_EQ("A.01.02", revision.getFwRevision());
    EXPECT_EQ("OPT", revision.getOptions());
}

TEST(CoreManagementSignals, CoreChangeSignalsCarryTheirConstructorArguments)
{
    const AddRemoveCoreSignal add(true, "P5107K", "DE12345678");
    // Differs from the first signal in each argument, so a fixed or swapped value would show in
    // one of the two.
    const AddRemoveCoreSignal remove(false, "P5108K", "XY98765432");
    EXPECT_TRUE(add.isAdd());
    EXPECT_EQ("P5107K", add.getSlaveType());
    EXPECT_EQ("DE12345678", add.getSerial());
    EXPECT_FALSE(remove.isAdd());
    EXPECT_EQ("P5108K", remove.getSlaveType());
    EXPECT_EQ("XY98765432", remove.getSerial());

    const CanSlaveHostRemovedSig removed("P5112K", "AB00012345");
    EXPECT_EQ("P5112K", removed.getSlaveType());
    EXPECT_EQ("AB00012345", removed.getSerial());
}
