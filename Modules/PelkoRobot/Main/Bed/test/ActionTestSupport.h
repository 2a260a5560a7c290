#pragma once

#include "FunctionProcess.h"
#include "OSUtilReceive.h"
#include "OpSeqActionGeneric.h"
#include "SignalRegistry.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// An action of the tests, freed as signals are.
template <class A>
using ActionHandle = std::unique_ptr<A, void (*)(A*)>;

template <class A>
ActionHandle<A> HoldAction(A* action)
{
    return ActionHandle<A>(action, [](A* held) { held->free(); });
}

// The action is of the named type, registered by that name, and a device action.
inline void ExpectRegisteredAction(const OpSeqActionGeneric& action, const std::string& type)
{
    EXPECT_EQ(type, action.getType().getName());
    EXPECT_NE(std::string::npos, SignalRegistry::instance().list(0).find(" - " + type + "\n"));
    EXPECT_TRUE(action.isKindOf(OpSeqActionGeneric::classId()));
}

// Executes the action in a process of its own and waits (bounded) for it to come back there; the
// answer is its reply, -1 when something else or nothing came back. readBack, when given, reads the
// action that came back before it is freed.
inline int32_t ExecuteAndTakeBack(OpSeqAction* action, const std::function<void()>& readBack = nullptr)
{
    int32_t reply = -1;
    {
        FunctionProcess requester("ActionRequester", [&] {
            action->execute();
            SigBase* back = OSUtil::Receive(nullptr, 10000);
            if (back == action)
            {
                reply = action->getReply();
                if (readBack)
                    readBack();
            }
            if (back != nullptr)
                back->free();
        });
        EXPECT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    }
    return reply;
}
