#include "MoccaParameters.h"

#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterRegistrationSignals.h"

#include <cstring>

namespace
{
using Description = ParameterDescription;

const char* const MAIN_HOME[] = {"MAIN -2"};
const char* const TOUT_HOME[] = {"TOUT 0"};
const char* const STPT_HOME[] = {"STPT 0"};
const char* const POST_HOME[] = {"POST 0"};

struct OwnedParameter
{
    const char* owner;
    Description description;
};

const OwnedParameter PARAMETERS[] = {
    {"MoccaProcess",
     {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 3,
      {{Description::ROLE_SET, "MAIN <inout:Int_-32k_32k>", 0x4, 10945},
       {Description::ROLE_QUERY, "MAIN? <out:Int_-32k_32k>", 0x1, 10946},
       {Description::ROLE_ACTUAL, "ACT:MAIN? <out:Int_-32k_32k>", 0x1, 10947},
       {}},
      2, MAIN_HOME}},
    {"MoccaProcess",
     {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 3,
      {{Description::ROLE_SET, "TOUT <inout:Fixed_2>", 0x8, 10912},
       {Description::ROLE_QUERY, "TOUT? <out:Fixed_2>", 0x1, 10913},
       {Description::ROLE_ACTUAL, "ACT:TOUT? <out:Fixed_2>", 0x1, 10914},
       {}},
      2, TOUT_HOME}},
    {"RunTimer",
     {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 3,
      {{Description::ROLE_SET, "STPT <inout:Fixed_2>", 0x4, 10906},
       {Description::ROLE_QUERY, "STPT? <out:Fixed_2>", 0x1, 10907},
       {Description::ROLE_ACTUAL, "ACT:STPT? <out:Fixed_2>", 0x1, 10908},
       {}},
      2, STPT_HOME}},
    {"RunTimer",
     {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 3,
      {{Description::ROLE_SET, "POST <inout:Fixed_2>", 0x4, 10909},
       {Description::ROLE_QUERY, "POST? <out:Fixed_2>", 0x1, 10910},
       {Description::ROLE_ACTUAL, "ACT:POST? <out:Fixed_2>", 0x1, 10911},
       {}},
      2, POST_HOME}},
};
}  // namespace

void MoccaParameters::registerOwnParameters(const InitSignal& signal, const char* owner)
{
    const int32_t handler = signal.getPid("ParameterHandler", true);
    if (handler <= 0)
        return;
    for (const OwnedParameter& parameter : PARAMETERS)
        if (std::strcmp(parameter.owner, owner) == 0)
            OSUtil::Send(new RegisterParameterSignal(&parameter.description, owner, owner, false,
                                                     RegisterParameterSignal::STORAGE_BY_CATEGORY),
                         handler);
}
