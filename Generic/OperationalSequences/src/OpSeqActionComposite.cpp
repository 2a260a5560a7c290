/*
 * Keeps an ordered list of dependent actions and treats them as one action. Running a dependant
 * empties its slot, and its return fills the slot again and merges its reply into the composite's
 * own, so an empty slot means that the dependant is out. Cookie, owner and serialisation are
 * passed down to the dependants, which may be composites themselves. Each dependant knows its
 * parent and index, and these lead it back to its slot. Operations that need the complete list
 * panic on an empty slot, while the dump, the searches and the change of owner skip or mark it.
 */
#include "OpSeqActionComposite.h"

#include "Assertion.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "Trace.h"

#include <sstream>

TYPED_OBJECT_DEFINE(OpSeqActionComposite, OpSeqActionExecuted, SignalType::KIND_SIGNAL, "OpSeqActionComposite")

namespace
{
TraceScope compositeScope("OpSeqActionComposite");
}  // namespace

OpSeqActionComposite::OpSeqActionComposite() = default;

OpSeqActionComposite::~OpSeqActionComposite()
{
    deleteDependants();
}

// Frees from the end so that the remaining indexes stay valid. An empty slot is reported by the
// getter's PANIC and is then dropped without a free.
void OpSeqActionComposite::deleteDependants()
{
    while (!dependants.empty())
    {
        OpSeqAction* last = getpDependantOpSeqAction(static_cast<uint32_t>(dependants.size() - 1));
        if (last != nullptr)
            last->free();
        dependants.pop_back();
    }
}

// A dependant that is out is skipped, as it does not travel with the composite.
void OpSeqActionComposite::setOwner(int32_t newOwner, int32_t queuePid)
{
    for (OpSeqAction* dependant : dependants)
        if (dependant != nullptr)
            dependant->setOwner(newOwner, queuePid);
    OpSeqActionExecuted::setOwner(newOwner, queuePid);
}

// The stream holds the base fields, the number of dependants and, for each, its class id followed
// by its own data. The class id comes first because the reader needs it to create the right
// object.
void OpSeqActionComposite::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (mode != MODE_SIZE && mode != MODE_READ && mode != MODE_WRITE)
    {
        PANIC("OpSeqActionComposite::SerializeData(): unknown case");
        return;
    }
    OpSeqActionExecuted::SerializeData(mode, cursor, remaining);
    uint32_t count = static_cast<uint32_t>(dependants.size());
    if (mode != MODE_READ)
    {
        // Checked before the count is written, so that the stream never announces a dependant that
        // cannot follow.
        for (OpSeqAction* dependant : dependants)
            if (dependant == nullptr)
            {
                PANIC("OpSeqActionComposite::getpDependantOpSeqAction()");
                failPass("OpSeqActionComposite: a dependant is out", cursor, remaining);
                return;
            }
        serializeU32(count, mode, cursor, remaining);
        for (OpSeqAction* dependant : dependants)
        {
            uint32_t classId = dependant->getType().getClassId();
            serializeU32(classId, mode, cursor, remaining);
            dependant->SerializeData(mode, cursor, remaining);
        }
        return;
    }
    // Reading replaces the present dependants instead of adding to them.
    deleteDependants();
    serializeU32(count, mode, cursor, remaining);
    // The count comes from the stream and may be far too large; the loop therefore ends as soon as
    // the cursor has failed.
    for (uint32_t i = 0; i < count && !failed(cursor); ++i)
    {
        uint32_t classId = 0;
        serializeU32(classId, mode, cursor, remaining);
        if (failed(cursor))
            return;
        TypedObject* object = SignalRegistry::instance().create(classId);
        auto* action = signalCast<OpSeqAction>(object);
        if (action == nullptr)
        {
            // The object can be null for an unknown class id or be no action at all; delete
            // accepts both.
            delete object;
            // Within the program this is misuse; a stream from another module is refused instead, so
            // that a malformed message cannot end the program.
            if (!readingFromOutside())
                PANIC("OpSeqActionComposite::SerializeData(): no OpSeqAction");
            failPass("OpSeqActionComposite::SerializeData(): no OpSeqAction", cursor, remaining);
            return;
        }
        action->SerializeData(mode, cursor, remaining);
        // Added even if its data was cut short, so that the composite owns and frees it. Adding
        // also sets parent and index anew, which replaces the parent address read from the stream.
        addOpSeqAction(action);
    }
}

// All slots are checked before the first change, so a missing dependant cannot leave the cookie
// handed to a part of the list.
void OpSeqActionComposite::setCookie(const OpSeqCookie& cookie)
{
    for (OpSeqAction* dependant : dependants)
        if (dependant == nullptr)
        {
            PANIC("OpSeqActionComposite::setCookie()");
            return;
        }
    OpSeqActionExecuted::setCookie(cookie);
    for (OpSeqAction* dependant : dependants)
        dependant->setCookie(cookie);
}

// Sets the code on the composite and on the dependants present; setOwnReply leaves the dependants
// alone.
void OpSeqActionComposite::setReply(int32_t code)
{
    setDependantsReply(code, 0);
    setOwnReply(code);
}

// Builds a tree, one branch per dependant. The last branch starts with "`---" and its children are
// indented by blanks, the others with "|---" and a continuing bar. It also works while dependants
// are out.
std::string OpSeqActionComposite::printState(const std::string& indent)
{
    const size_t count = dependants.size();
    std::string text = ", " + std::to_string(count) + " actions" + OpSeqActionExecuted::printState(indent + "|   ");
    for (size_t i = 0; i < count; ++i)
    {
        const bool last = i + 1 == count;
        text += "\n" + indent + (last ? "`---" : "|---");
        if (dependants[i] == nullptr)
            text += "(missing, executed and not returned yet)";
        else
            text += dependants[i]->printParams(indent + (last ? "    " : "|   "));
    }
    return text;
}

OpSeqActionComposite* OpSeqActionComposite::cloneAction()
{
    return castClone<OpSeqActionComposite>(clone());
}

// Takes ownership, passes the cookie on and returns the new index. For null it panics and returns
// the last index in use: 2 with three dependants, -1 with none.
int32_t OpSeqActionComposite::addOpSeqAction(OpSeqAction* action)
{
    if (action == nullptr)
    {
        PANIC("OpSeqActionComposite::addOpSeqAction()");
        return static_cast<int32_t>(dependants.size()) - 1;
    }
    action->setCookie(getCookie());
    const auto index = static_cast<int32_t>(dependants.size());
    action->setParent(this);
    action->setIndex(index);
    dependants.push_back(action);
    return index;
}

// A null ends the list early: with a first action and then {a, null, b}, b is not added and stays
// with the caller. The result is the index of the last dependant, -1 if there is none.
int32_t OpSeqActionComposite::addOpSeqActions(OpSeqAction* first, std::initializer_list<OpSeqAction*> further)
{
    TraceFlowGuard flow(compositeScope);
    TRACE_STREAM(compositeScope, 1,
                 "OpSeqActionComposite::addOpSeqActions(OpSeqAction *popSeqAction, va_list arguments)");
    int32_t index = static_cast<int32_t>(dependants.size()) - 1;
    if (first == nullptr)
        return index;
    index = addOpSeqAction(first);
    TRACE_STREAM(compositeScope, 1, "Added " << static_cast<const void*>(first) << " as #" << index);
    for (OpSeqAction* action : further)
    {
        if (action == nullptr)
            break;
        index = addOpSeqAction(action);
        TRACE_STREAM(compositeScope, 1, "Added " << static_cast<const void*>(action) << " as #" << index);
    }
    return index;
}

// An index past the end throws std::out_of_range from at().
OpSeqAction* OpSeqActionComposite::getpDependantOpSeqAction(uint32_t index)
{
    OpSeqAction* dependant = dependants.at(index);
    if (dependant == nullptr)
        PANIC("OpSeqActionComposite::getpDependantOpSeqAction()");
    return dependant;
}

uint32_t OpSeqActionComposite::getNumDependants()
{
    return static_cast<uint32_t>(dependants.size());
}

int32_t OpSeqActionComposite::getFailedDependantReply()
{
    return getFailedDependant()->getReply();
}

// Finds the action that caused RE_DEPENDENT_ACTION_FAILED, descending through composites with that
// same reply. Aborted dependants are passed over, as they are not the cause. If a serial composite
// holds a done action and a failed parallel one with replies RE_ABORTED and 12, the action with 12
// is returned. With another own reply, or when nothing is found, the composite itself is the
// answer.
OpSeqAction* OpSeqActionComposite::getFailedDependant()
{
    if (getReply() != RE_DEPENDENT_ACTION_FAILED)
        return this;
    for (OpSeqAction* dependant : dependants)
    {
        if (dependant == nullptr)
            continue;
        if (auto* composite = signalCast<OpSeqActionComposite>(dependant))
        {
            if (composite->getReply() == RE_DEPENDENT_ACTION_FAILED)
                return composite->getFailedDependant();
            continue;
        }
        if (dependant->getReply() != RA_DONE && dependant->getReply() != RE_ABORTED)
            return dependant;
    }
    return this;
}

void OpSeqActionComposite::executeDependant(uint32_t index)
{
    OpSeqAction* dependant = dependants.at(index);
    if (dependant == nullptr)
    {
        PANIC("OpSeqActionComposite::executeDependant()");
        return;
    }
    // The slot is empty before the dependant leaves: it may come back before execute returns.
    dependants[index] = nullptr;
    // The dependant must not be used after this call; it comes back through returnDependant.
    dependant->execute();
}

// Puts a dependant back and merges its reply. An error outranks an abort, and an abort outranks
// RA_DONE. Returns with RA_DONE, RE_ABORTED and 7 take the own reply from RA_DONE to RE_ABORTED
// and then to RE_DEPENDENT_ACTION_FAILED, where a further abort leaves it. An interruption is
// entered whatever stood there, and a later abort or error replaces it.
void OpSeqActionComposite::returnDependant(OpSeqAction* action)
{
    TraceFlowGuard flow(compositeScope);
    if (action->getParent() != this)
    {
        PANIC("OpSeqActionComposite::returnDependant(): not my dependant");
        return;
    }
    // A negative index turns into a very large unsigned one and is caught by the range check
    // below.
    const auto index = static_cast<uint32_t>(action->getIndex());
    if (index >= dependants.size() || dependants[index] != nullptr)
    {
        PANIC("OpSeqActionComposite::returnDependant(): slot not empty");
        return;
    }
    const int32_t reply = action->getReply();
    const int32_t own = getReply();
    if (reply == RE_INTERRUPTED)
    {
        TRACE_STREAM(compositeScope, 1,
                     "OpSeqActionComposite::returnDependant(OpSeqActionExecuted*): Returned as interrupted.");
        // Only the own reply changes here, so that the dependants keep theirs for
        // getFailedDependant.
        setOwnReply(RE_INTERRUPTED);
    }
    else if (reply == RE_ABORTED)
    {
        TRACE_STREAM(compositeScope, 1, "OpSeqActionComposite::returnDependant(OpSeqActionExecuted*): Returned with abort.");
        if (own == RA_DONE || own == RE_INTERRUPTED)
            setOwnReply(RE_ABORTED);
    }
    else if (reply != RA_DONE)
    {
        TRACE_STREAM(compositeScope, 1, "OpSeqActionComposite::returnDependant(OpSeqActionExecuted*): Returned with error.");
        if (own == RA_DONE || own == RE_INTERRUPTED || own == RE_ABORTED)
            setOwnReply(RE_DEPENDENT_ACTION_FAILED);
    }
    dependants[index] = action;
}

// Starts at firstIndex, so with four dependants and firstIndex 2 the slots 2 and 3 are set. An
// index past the end does nothing.
void OpSeqActionComposite::setDependantsReply(int32_t code, uint32_t firstIndex)
{
    for (size_t i = firstIndex; i < dependants.size(); ++i)
        if (dependants[i] != nullptr)
            dependants[i]->setReply(code);
}

void OpSeqActionComposite::setOwnReply(int32_t code)
{
    OpSeqActionExecuted::setReply(code);
}

// Searches depth first. As long as *previous is set nothing matches; meeting that action clears
// it, and the next match is returned. The pointer is shared by the whole recursion, so the start
// point may lie in a nested composite. Composites are searched but not returned themselves.
OpSeqAction* OpSeqActionComposite::findDependant(uint32_t typeId, int32_t actionCode, OpSeqAction** previous)
{
    for (OpSeqAction* dependant : dependants)
    {
        if (dependant == nullptr)
            continue;
        if (*previous != nullptr && *previous == dependant)
        {
            *previous = nullptr;
            continue;
        }
        if (auto* composite = signalCast<OpSeqActionComposite>(dependant))
        {
            if (OpSeqAction* found = composite->findDependant(typeId, actionCode, previous))
                return found;
        }
        else if (dependant->isKindOf(typeId) && dependant->getActionCode() == actionCode && *previous == nullptr)
        {
            return dependant;
        }
    }
    return nullptr;
}

// Passing the last result as after gives the next match; null starts from the front. An action
// that is not in the tree yields null. The local copy is needed because findDependant clears it.
OpSeqAction* OpSeqActionComposite::findAction(uint32_t typeId, int32_t job, OpSeqAction* after)
{
    OpSeqAction* previous = after;
    return findDependant(typeId, job, &previous);
}
