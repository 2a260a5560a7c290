#pragma once

#include <atomic>
#include <cstdint>

class Peripheral;
class TagList;

// The interface of every hardware driver: twelve operations that mirror the operation codes of the
// board's driver layer ("bios"). Every operation answers a 32-bit result, 1 for success. The last
// argument of the operations after DriverInit asks for a synchronous call (true) or a queued one
// (false); only a queued driver looks at it.
//
// On the PC there is no bios: the bios operations below trace the call and report success, and drivers
// replace the operations they simulate. A driver says itself which threads may call its operations; the
// bios operations here run on the calling thread.
class DriverBase
{
public:
    // Operation codes of the bios, in the order of the operations.
    enum Operation : uint32_t
    {
        OP_INIT = 0,
        OP_DEVCLASS = 1,
        OP_DEVINFO = 2,
        OP_UNITINFO = 3,
        OP_OPEN = 4,
        OP_START = 5,
        OP_STOP = 6,
        OP_GETCONF = 7,
        OP_SETCONF = 8,
        OP_WRITE = 9,
        OP_READ = 10,
        OP_SIMINT = 11,
    };
    static constexpr uint32_t OPERATION_COUNT = 12;

    // name: not owned, lives as long as the driver (e.g. "INTCTL", "RS232", "MGT_MBAR", "I2C").
    DriverBase(const char* name, uint32_t parameter);
    virtual ~DriverBase();
    DriverBase(const DriverBase&) = delete;
    DriverBase& operator=(const DriverBase&) = delete;

    virtual int32_t DriverInit() = 0;
    virtual int32_t DeviceClass(bool wait) = 0;
    virtual int32_t DeviceInfo(TagList* tags, bool wait) = 0;
    virtual int32_t UnitInfo(uint32_t unit, TagList* tags, bool wait) = 0;
    virtual int32_t OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord,
                             bool wait) = 0;
    virtual int32_t StartUnit(uint32_t unit, bool wait) = 0;
    virtual int32_t StopUnit(uint32_t unit, bool wait) = 0;
    virtual int32_t GetConfig(uint32_t unit, TagList* tags, bool wait) = 0;
    virtual int32_t SetConfig(uint32_t unit, TagList* tags, bool wait) = 0;
    // length: in, the bytes to write; out, the bytes written.
    virtual int32_t Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) = 0;
    // length: in, the room in the buffer; out, the bytes read.
    virtual int32_t Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) = 0;
    virtual int32_t SimulateInterrupt(uint32_t unit, bool wait) = 0;

    const char* getName() const { return mName; }
    uint32_t getParameter() const { return mParameter; }
    // 1 once the bios open of DriverInit has run.
    uint32_t getOpened() const { return mOpened.load(); }

    // The text of an operation code ("OP_INIT" ...); "OP_?" for a code outside 0 to 11.
    static const char* operationName(uint32_t operation);

    // ---- The bios operations of the PC: each traces its call and answers 1. ----

    // The bios open (the opened flag becomes 1), then OP_INIT.
    int32_t biosInit();
    int32_t biosDeviceClass();
    // The tag-list operations hand the items to the bios as the flat array and take them back.
    int32_t biosDeviceInfo(TagList* tags);
    int32_t biosUnitInfo(uint32_t unit, TagList* tags);
    int32_t biosOpen(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord);
    int32_t biosStart(uint32_t unit);
    int32_t biosStop(uint32_t unit);
    int32_t biosGetConfig(uint32_t unit, TagList* tags);
    int32_t biosSetConfig(uint32_t unit, TagList* tags);
    // No transfer happens: the length stays as it is.
    int32_t biosWrite(uint32_t unit, uint32_t word, void* buffer, uint32_t* length);
    int32_t biosRead(uint32_t unit, uint32_t word, void* buffer, uint32_t* length);
    int32_t biosSimulateInterrupt(uint32_t unit);

private:
    // Traces "biosCall(<name>, <operation><arguments>) returned <result>" and answers the result.
    int32_t traceCall(uint32_t operation, const char* arguments, int32_t result) const;

    const char* mName;
    // Written by the driver process that runs the bios open, read by any.
    std::atomic<uint32_t> mOpened;
    uint32_t mParameter;
};
