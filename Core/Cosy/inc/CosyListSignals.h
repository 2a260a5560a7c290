#pragma once

#include <cstdint>
#include <string>

#include "CosyEndSignal.h"
#include "SigBase.h"

class CosyInstruction;
class CosyList;

// The orders of the sequencer manager to one of its lists; the list sets the result and returns the
// order. The pending initiator record, when one is carried, stays the manager's. Owned by one thread
// at a time.
class CosyListSignal : public SigBase
{
    TYPED_OBJECT(CosyListSignal)

public:
    CosyListSignal();
    CosyListSignal(CosyInstruction* instruction, const std::string& listName);
    ~CosyListSignal() override;

    CosyInstruction* getInstruction() const { return instruction; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }
    int32_t getEndSync() const { return endSync; }
    void setEndSync(int32_t value) { endSync = value; }
    const std::string& getListName() const { return listName; }

private:
    CosyInstruction* instruction = nullptr;
    int32_t result = 0;
    int32_t endSync = 0;
    std::string listName;
};

// Start the list (for a controller's command).
class StartSignal : public CosyListSignal
{
    TYPED_OBJECT(StartSignal)

public:
    using CosyListSignal::CosyListSignal;
    ~StartSignal() override;
};

// Stop the list; a list that is not started answers it as well.
class StopSignal : public CosyListSignal
{
    TYPED_OBJECT(StopSignal)

public:
    using CosyListSignal::CosyListSignal;
    ~StopSignal() override;
};

// Halt the list for good: when it comes back the manager kills the list's process and deletes it.
class DeleteSignal : public CosyListSignal
{
    TYPED_OBJECT(DeleteSignal)

public:
    DeleteSignal();
    DeleteSignal(CosyList* list, const std::string& listName);
    ~DeleteSignal() override;

    CosyList* getList() const { return list; }

private:
    CosyList* list = nullptr;
};

// The finish signal of a list started with ~COSY:STARTLIST; back at the manager it becomes event 'F' 300
// with the result.
class TestEndSignal : public CosyEndSignal
{
    TYPED_OBJECT(TestEndSignal)

public:
    TestEndSignal();
    ~TestEndSignal() override;
};
