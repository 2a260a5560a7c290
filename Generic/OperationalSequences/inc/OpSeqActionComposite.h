#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "OpSeqActionExecuted.h"

// An action that owns an ordered list of sub-actions (its dependants) and is run by a sequencing
// device as one job: the requester sees one returned action with one reply. While a dependant is out
// executing its slot is empty. Like every action it belongs to one process at a time, and so do its
// dependants; only that process's thread touches them.
class OpSeqActionComposite : public OpSeqActionExecuted
{
    TYPED_OBJECT(OpSeqActionComposite)

public:
    OpSeqActionComposite();
    // Deletes the dependants, the last first; every slot must be present.
    ~OpSeqActionComposite() override;

    void setOwner(int32_t newOwner, int32_t queuePid) override;
    // The executed action's image, then the number of dependants and for each its class id and image.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Also every dependant takes the cookie.
    void setCookie(const OpSeqCookie& cookie) override;
    // The reply of the whole tree.
    void setReply(int32_t code) override;
    // The tree dump, one line per dependant below the composite's own line.
    std::string printState(const std::string& indent) override;
    OpSeqActionComposite* cloneAction() override;

    // Appends the action as the next dependant (its cookie, parent and index set); answers its index.
    virtual int32_t addOpSeqAction(OpSeqAction* action);
    // Adds first and then the actions of the list up to the first null; answers the index of the last
    // one added (the number of dependants minus 1 when first is null).
    virtual int32_t addOpSeqActions(OpSeqAction* first, std::initializer_list<OpSeqAction*> further);
    virtual OpSeqAction* getpDependantOpSeqAction(uint32_t index);
    virtual uint32_t getNumDependants();
    virtual int32_t getFailedDependantReply();
    // The action that caused the composite's failure: a failed leaf, searched through nested
    // composites; the composite itself when it has not failed or no leaf qualifies.
    virtual OpSeqAction* getFailedDependant();
    // Executes dependant index; its slot stays empty until it comes back.
    virtual void executeDependant(uint32_t index);
    // Puts a dependant that came back into its slot and folds its reply into the composite's.
    virtual void returnDependant(OpSeqAction* action);
    virtual void setDependantsReply(int32_t code, uint32_t firstIndex);
    virtual void setOwnReply(int32_t code);

    // Depth-first over the leaves: the first leaf of the type with the action code after *previous
    // (none: from the start); *previous is cleared once passed. Composites are never answered.
    OpSeqAction* findDependant(uint32_t typeId, int32_t actionCode, OpSeqAction** previous);
    // The first leaf at any depth of the type whose action code is job, after the given one when that is
    // not null; null when none.
    OpSeqAction* findAction(uint32_t typeId, int32_t job, OpSeqAction* after);

private:
    // Deletes every dependant, the last first.
    void deleteDependants();

    std::vector<OpSeqAction*> dependants;
};
