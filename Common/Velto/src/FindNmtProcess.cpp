#include "FindNmtProcess.h"

#include "OSUtilHunt.h"

int32_t FindNmtProcess()
{
    int32_t pid = -1;
    if (!OSUtil::Hunt("VeltoNmtProcess", 0, &pid, nullptr))
        return -1;
    return pid;
}
