#include "VersionInfoImplementation.h"

VersionInfoImplementation::VersionInfoImplementation(bool resident) : resident(resident) {}

VersionInfoImplementation::~VersionInfoImplementation() = default;

std::string VersionInfoImplementation::withRevisionLetter(const std::string& text) const
{
    if (!revisionLetter || text.empty() || text[0] != 'D')
        return text;
    std::string answer = text;
    answer[0] = 'B';
    return answer;
}

std::string VersionInfoImplementation::GetRevision() const { return withRevisionLetter(revision); }
std::string VersionInfoImplementation::GetBuildNo() const { return buildNo; }
std::string VersionInfoImplementation::GetResRevision() const { return withRevisionLetter(resRevision); }
std::string VersionInfoImplementation::GetResBuildNo() const { return resBuildNo; }
std::string VersionInfoImplementation::GetPrevRevision() const { return withRevisionLetter(prevRevision); }
std::string VersionInfoImplementation::GetPrevBuildNo() const { return prevBuildNo; }
std::string VersionInfoImplementation::GetType() const { return type; }
std::string VersionInfoImplementation::GetSerNo() const { return serNo; }
std::string VersionInfoImplementation::GetBuildDate() const { return buildDate; }
std::string VersionInfoImplementation::GetBuildUser() const { return buildUser; }
std::string VersionInfoImplementation::GetBuildPath() const { return buildPath; }
bool VersionInfoImplementation::GetColdStart() const { return coldStart; }
std::string VersionInfoImplementation::GetManufactDate() const { return manufactDate; }
bool VersionInfoImplementation::SetOwnType(const std::string& text) { return SetType(text); }
std::string VersionInfoImplementation::GetOwnType() const { return GetType(); }
std::string VersionInfoImplementation::GetOrigType() const { return origType; }
std::string VersionInfoImplementation::GetTrueType() const { return trueType; }
std::string VersionInfoImplementation::GetLastType() const { return lastType; }
std::string VersionInfoImplementation::GetLastSerNo() const { return lastSerNo; }
std::string VersionInfoImplementation::GetNickName() const { return nickName; }
std::string VersionInfoImplementation::GetBoardId() const { return boardId; }
std::string VersionInfoImplementation::GetBoardInfo() const { return boardInfo; }
void VersionInfoImplementation::SetExtraText(const std::string& text) { extraText = text; }
std::string VersionInfoImplementation::GetExtraText() const { return extraText; }
std::string VersionInfoImplementation::GetCoreVersionText() const { return coreVersionText; }
std::string VersionInfoImplementation::GetCoreVersionExtra() const { return coreVersionExtra; }
