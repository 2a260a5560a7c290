#include "HostApp.h"

#include "CmdLineParams.h"
#include "ModulePath.h"
#include "SocketLayer.h"

int HostApp::InitInstance(int argc, const char* const* argv)
{
    const std::string programWord = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    std::string programPath = ModulePath::ProgramPath();
    if (programPath.empty())
        programPath = programWord;
    SetCmdLineParams(JoinCommandLine(argc, argv).c_str());
    commandLine = std::make_unique<HostCommandLine>(programWord, JoinCommandLine(argc - 1, argv + 1), programPath);
    if (!commandLine->HasRootDirWord())
    {
        switch (lock.Acquire(InstanceLock::NameOf(programPath.substr(0, MAX_PATH_LENGTH))))
        {
        case InstanceLock::ACQUIRED:
            break;
        case InstanceLock::ALREADY_EXISTS:
            return 0;
        case InstanceLock::FAILED:
            notice = "single-instance lock " + lock.Path() + " not taken: " + lock.Error();
            break;
        }
    }
    if (socketStartup() != 0)
    {
        failure = "Windows sockets initialization failed.";
        return 1;
    }
    return SHOW_DIALOG;
}
