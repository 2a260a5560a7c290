#include "ActionTraceList.h"
#include "ControllerBlock.h"
#include "EventController.h"
#include "OpSeqActionGeneric.h"
#include "OpSeqDeviceGeneric.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Two action types of a job tree, each with a result of its own.
class TraceListParentAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(TraceListParentAction)

public:
    const char* getResultText() override { return getReply() == 10 ? "RE_PARENT_TEN" : OpSeqActionGeneric::getResultText(); }
};

class TraceListChildAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(TraceListChildAction)

public:
    const char* getResultText() override { return getReply() == 11 ? "RE_CHILD_ELEVEN" : OpSeqActionGeneric::getResultText(); }
};

TYPED_OBJECT_DEFINE(TraceListParentAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "TraceListParentAction",
                    &newTypedObject<TraceListParentAction>)
TYPED_OBJECT_DEFINE(TraceListChildAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "TraceListChildAction",
                    &newTypedObject<TraceListChildAction>)

namespace
{
// A device that only lends its name and identity to the actions it executes.
class NamedDevice : public OpSeqDeviceGeneric
{
public:
    explicit NamedDevice(const char* name) : OpSeqDeviceGeneric(false, 4, name, false, false) {}
    void doAction(uint32_t, bool) override {}
};

struct FreeSignal
{
    void operator()(SigBase* signal) const { signal->free(); }
};

// An action as its device holds it while executing it: addressed to the device on a channel.
template <class Action>
std::unique_ptr<Action, FreeSignal> Executing(NamedDevice* device, int32_t channel)
{
    std::unique_ptr<Action, FreeSignal> action(new Action());
    action->setConsumer(device);
    action->setChannel(channel);
    return action;
}

const std::string STARS(80, '*');

TEST(ActionTraceListTest, AppendTakesTheOwnersTypeDeviceLabelAndResultTextAndRestoresItsReply)
{
    NamedDevice zAxis("ZAxis");
    auto child = Executing<TraceListChildAction>(&zAxis, 3);
    child->setReply(7);
    ActionTraceList list(child.get());
    list.append(ActionTraceEntry(11, 29605, 4));
    list.append(ActionTraceEntry(2, 0, 0));
    EXPECT_EQ(7, child->getReply());

    ASSERT_EQ(2u, list.entries().size());
    const ActionTraceEntry& first = list.entries()[0];
    EXPECT_EQ(TraceListChildAction::classId(), first.typeId);
    EXPECT_EQ("TraceListChildAction", first.typeName);
    EXPECT_EQ(&zAxis, first.device);
    EXPECT_EQ("ZAxis[3]", first.deviceLabel);
    EXPECT_EQ("RE_CHILD_ELEVEN", first.resultText);
    EXPECT_EQ(1, first.errorFlag);
    EXPECT_EQ("RE_ABORTED", list.entries()[1].resultText);
    EXPECT_FALSE(list.isSelected(0));

    auto unaddressed = Executing<TraceListParentAction>(nullptr, 0);
    ActionTraceList withoutDevice(unaddressed.get());
    withoutDevice.append(ActionTraceEntry(10, 0, 0));
    EXPECT_EQ(nullptr, withoutDevice.entries()[0].device);
    EXPECT_EQ("[0]", withoutDevice.entries()[0].deviceLabel);
    EXPECT_EQ("RE_PARENT_TEN", withoutDevice.entries()[0].resultText);
}

TEST(ActionTraceListTest, AParentKeepsItsChildsEntriesAsTheyWereAndPrintsThemBetweenStars)
{
    NamedDevice zAxis("ZAxis");
    NamedDevice transport("Transport");
    auto child = Executing<TraceListChildAction>(&zAxis, 3);
    auto parent = Executing<TraceListParentAction>(&transport, 1);
    ActionTraceList childList(child.get());
    ActionTraceList parentList(parent.get());
    EXPECT_EQ("", parentList.toText());

    childList.append(ActionTraceEntry(11, 29605, 4));
    parentList.append(ActionTraceEntry(10, 0, 0));
    parentList.appendAll(childList);
    EXPECT_EQ(STARS + "\nStatii:\n ZAxis[3]: TraceListChildAction RC=11, RE_CHILD_ELEVEN, EE 29605, 4\n" + STARS,
              childList.toText());
    EXPECT_EQ(STARS + "\nStatii:\n Transport[1]: TraceListParentAction RC=10, RE_PARENT_TEN, EE 0, 0\n"
                      " ZAxis[3]: TraceListChildAction RC=11, RE_CHILD_ELEVEN, EE 29605, 4\n" + STARS,
              parentList.toText());
    EXPECT_FALSE(parentList.isSelected(1));
    ActionTraceEntry notAnError(5, 1, 2);
    notAnError.deviceLabel = "Valve[0]";
    notAnError.typeName = "ValveAction";
    notAnError.resultText = "RE_VALVE";
    EXPECT_EQ("Valve[0]: ValveAction RC=5, RE_VALVE, EV 1, 2", notAnError.toText());
}

TEST(ActionTraceListTest, FirstResultOfADeviceOrOfTheFirstEntry)
{
    NamedDevice zAxis("ZAxis");
    NamedDevice transport("Transport");
    NamedDevice other("Other");
    auto child = Executing<TraceListChildAction>(&zAxis, 0);
    auto parent = Executing<TraceListParentAction>(&transport, 0);
    ActionTraceList childList(child.get());
    ActionTraceList parentList(parent.get());
    EXPECT_EQ(0, parentList.firstResultOfDevice(nullptr));
    parentList.append(ActionTraceEntry(3, 0, 0));
    childList.append(ActionTraceEntry(11, 0, 0));
    childList.append(ActionTraceEntry(12, 0, 0));
    parentList.appendAll(childList);
    EXPECT_EQ(3, parentList.firstResultOfDevice(nullptr));
    EXPECT_EQ(3, parentList.firstResultOfDevice(&transport));
    EXPECT_EQ(11, parentList.firstResultOfDevice(&zAxis));
    EXPECT_EQ(0, parentList.firstResultOfDevice(&other));
}

TEST(ActionTraceListTest, OnlySelectedEntriesWithAnEventRaiseErrorEventsInTheirOrder)
{
    ControllerBlock block("ActionTraceListBlock");
    block.runPhases(EventController::PHASE_PREPARE);
    NamedDevice zAxis("ZAxis");
    auto action = Executing<TraceListChildAction>(&zAxis, 0);
    ActionTraceList list(action.get());
    list.append(ActionTraceEntry(11, 29605, 4));
    list.append(ActionTraceEntry(12, 0, 9));
    list.append(ActionTraceEntry(2, 29607, 0));

    block.run([&] { list.emitSelected(); });
    block.settle();
    EXPECT_TRUE(block.events().Take(0).empty()) << "nothing is selected yet";

    list.selectAll();
    EXPECT_TRUE(list.isSelected(0) && list.isSelected(1) && list.isSelected(2));
    block.run([&] { list.emitSelected(); });
    EXPECT_EQ((std::vector<std::string>{"E29605,4", "E29607,0"}), block.events().Take(2));
    block.settle();
    EXPECT_TRUE(block.events().Take(0).empty());
}
}  // namespace
