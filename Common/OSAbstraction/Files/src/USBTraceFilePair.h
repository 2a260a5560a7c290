#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The trace files on the USB drive: the pair "TRC_A.TXT" and "TRC_B.TXT" that take the batches in turn,
// and the ring of archive names "TRC-0001.TXT" to "TRC-<file count>.TXT". Every file is reached with the
// per-core operations of the file system, so a hosted core has its own files.
class USBTraceFilePair
{
public:
    // "TRC_A.TXT" (first) or "TRC_B.TXT".
    static const char* fileName(bool first);
    // "TRC-" with the number in four digits and ".TXT".
    static std::string archiveName(int32_t number);
    // Writes the text of a trace line: a CR before every LF, then CR LF.
    static void writeLine(FILE* file, const std::string& text);
    // Archives the pair: the larger file (TRC_B on equal sizes, or the one that exists) takes the first
    // free archive name; the name after it is freed, and both files of the pair are removed. The ring
    // thus always keeps the name after the newest archive free. When every archive name is taken, the
    // first name is freed and the larger file stays in place, so the newest trace is never lost; with
    // a file count of 0 or less the pair is removed. Nothing happens without either file.
    static void archive(int32_t fileCount);
};
