#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "AppProcess.h"
#include "FileSystem.h"
#include "SignalHandle.h"

class DiCuSignal;
class DiagConfigSignal;

// The process "DiUsbProcess" of a dynamic core's diagnosis: it writes the buffers of a listing to
// files, one buffer per signal, and returns the signal for the next one. Without a file configuration
// each buffer replaces its own file under "SORBEL/DIAG/" on the USB drive; with one ("DIAG:~FILE"),
// the next listing takes it as its own file: every buffer of that listing is appended to it, the last
// one followed by the end marker, which ends the configuration, while dumps sent meanwhile go to their
// own files. A dump to a file that an earlier dump still writes waits with its first buffer until that
// dump has ended, and only then deletes the older file (shared 0) and goes on. A file that does not
// open skips the buffer (and, at a dump's end, keeps the configuration for the next dump).
//
// Runs on its own thread; the diagnosis process that owns it makes, starts and ends it.
class DiUsbProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The folder of the USB files.
    static constexpr const char* USB_FOLDER = "SORBEL/DIAG/";
    // A file that dumps are appended to grows to this size at most (as the file-transfer unit bounds
    // its folder), and a dump leaves its drive this much free.
    static constexpr uint64_t MAX_FILE_SIZE = 0x100000;
    static constexpr uint64_t FREE_RESERVE = 0x100000;

    // Whether a dump may go to the drive: it has more than the reserve free and, when the dump is
    // appended to the file that stays (shared; empty file name for the USB files), that file with the
    // queued bytes of the dumps still to land in it is below its bound. False with a trace line that
    // says why.
    static bool HasRoom(FileSystem::Drive drive, const std::string& fileName, bool shared, uint64_t queued);

    DiUsbProcess();
    ~DiUsbProcess() override;

    void sigHandler(SigBase* signal) override;
    // DEINIT phase 5 drops the configuration.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    // A dump's first buffer, held until the dump before it on its file has ended.
    struct WaitingDump
    {
        SignalHandle<DiCuSignal> listing;
        // The older file is deleted when the dump begins.
        bool replace = false;
    };

    void configure(DiagConfigSignal* signal);
    void write(SignalHandle<DiCuSignal> listing);
    void writeUsbFile(DiCuSignal& signal);
    // Begins the dump of the first buffer on its file, or holds it behind the dump that writes the file.
    void beginDump(SignalHandle<DiCuSignal> listing, bool replace);
    // Appends the buffer to its dump's file and returns it; at the dump's end the dumps waiting for the
    // file follow, as far as their first buffers take them.
    void continueDump(SignalHandle<DiCuSignal> listing);
    void appendToDestination(DiCuSignal& signal);

    SignalHandle<DiagConfigSignal> config;
    // The configuration is a dump's that ended unwritten: its file was deleted when that dump began.
    bool configKept = false;
    // Every file a dump writes (DiagConfigSignal::fileKey), with the dumps waiting for it in their order.
    std::map<std::string, std::deque<WaitingDump>> dumpsOnFile;
};
