#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "DiagBufInfo.h"
#include "SigBase.h"
#include "SignalHandle.h"

class DiagConfigSignal;

// One listing of diagnosis buffers on its way between the diagnosis process, which loads it with the
// lines and info of one buffer after the other, and the process that puts each buffer out: the DI
// command unit in pages ("DiCuProcess") or the dump process into files ("DiUsbProcess"). It carries
// its own copies of the lines and the info text, and a dump into a file carries that file from its
// first buffer on.
//
// Like every signal it is used by the thread of the process that holds it.
class DiCuSignal : public SigBase
{
    TYPED_OBJECT(DiCuSignal)

public:
    // The listing of the names for the controller's DI unit; every line of a page is followed by the
    // terminator (at most 3 characters).
    DiCuSignal(const std::string& names, int32_t controllerId, const std::string& terminator, int32_t returnPid);
    // The dump of the names into files: no controller, no terminator.
    DiCuSignal(const std::string& names, int32_t returnPid);
    DiCuSignal();
    ~DiCuSignal() override;

    int32_t nameCount() const { return static_cast<int32_t>(names.size()); }
    // The next name, which becomes the current buffer (status 'X' for the last name, else 'E'); false
    // when every name has been taken.
    bool nextName(std::string& name);
    bool isLastName() const { return nextIndex >= nameCount(); }
    // Writes the next page of the current buffer into page (size bytes, no terminating zero) and its
    // length into length; true when the page completes the buffer.
    bool fillPage(char* page, uint16_t size, uint16_t& length);
    // Writes the whole current buffer to the file: the header line, then the lines newest first.
    void writeToFile(FILE* file);
    // The bytes writeToFile writes.
    uint64_t fileBytes() const;
    // The current buffer's name to the trace ("DiCuSigTrace"), its lines too with the scope's block bit.
    void traceEntries() const;
    // Sends the signal to its return pid; frees it without one.
    void sendToReturnPid();
    // The file that every buffer of the dump is appended to; none for a listing or a dump into the USB
    // files.
    const DiagConfigSignal* getDestination() const { return destination.get(); }
    void setDestination(SignalHandle<DiagConfigSignal> file);
    SignalHandle<DiagConfigSignal> takeDestination();

    int32_t getControllerId() const { return controllerId; }
    int32_t getReturnPid() const { return returnPid; }
    const std::string& getCurrentName() const { return currentName; }
    std::deque<std::string>& getEntries() { return entries; }
    DiagBufInfo& getInfo() { return info; }
    char getStatus() const { return status; }

private:
    // The header of the current buffer with the page counter and after it the text given.
    std::string header(char marker, int32_t page, const char* end) const;

    int32_t controllerId = 0;
    DiagBufInfo info;
    std::deque<std::string> entries;
    std::string currentName;
    std::string terminator;
    char status = ' ';
    int32_t pageCounter = 0;
    // Lines of the current buffer already on a page, counted from the newest.
    size_t pagePosition = 0;
    std::vector<std::string> names;
    int32_t nextIndex = 0;
    int32_t returnPid = -1;
    SignalHandle<DiagConfigSignal> destination;
};
