#pragma once

#include <string>

// The forced debug revision: "forceDbgRev.txt" at the top of the FLASH drive names revisions that
// count as debug revisions. The answer is worked out once per run, so a change of the file takes effect
// at the next start.
class ForcedDebugRevision
{
public:
    static const char* const FILE_NAME;

    // Whether a line of the file contains the revision without its first character (a revision shown
    // with another first letter is still found). A file that does not name it is deleted. A revision of
    // fewer than two characters names nothing: false, the file is left alone and nothing is kept.
    static bool IsForced(const std::string& revision);
    // Writes the file with the revision.
    static void Enable(const std::string& revision);
    // Deletes the file.
    static void Disable();
    // Forgets the answer of this run, as a new start does.
    static void Forget();
};
