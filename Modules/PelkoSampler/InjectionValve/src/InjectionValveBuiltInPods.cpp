/*
 * Holds pod definitions as JSON text keyed by part number and hands them out as a read-only view
 * of a static array, which stays valid while the program runs.
 */
#include "InjectionValveBuiltInPods.h"

namespace
{
// Positions in a group are indices into angles: for 4710-2290, load 3 means 90 degrees and inject
// 1 means 30.
constexpr InjectionValveBuiltInPod builtInPods[] = {
    {"4710-2290",
     R"({"q4minjvalvepod":{"angles":[0,30,56,90],"indexangle":0.0,"groups":[{"type":1,"block":0,"load":3,"inject":1,)"
     R"("flowmax":10000,"auxpos":[0,1,2,3]}]}})"},
    {"4710-2291",
     R"({"q4minjvalvepod":{"angles":[-30.6,0,27,59.4],"indexangle":0.0,"groups":[{"type":2,"block":0,"load":1,"inject":3,)"
     R"("depress":2,"flowmax":200000,"depresstimeconst":5.0,"auxpos":[0,1,2,3]}]}})"},
    {"4710-2292",
     R"({"q4minjvalvepod":{"angles":[0,65,97,110,180,-115,-87,-70],"indexangle":0.0,"groups":[)"
     R"({"type":1,"block":4,"load":3,"inject":1,"flowmax":10000,"auxpos":[0,1,2,3,4,5,6,7]},)"
     R"({"type":2,"block":0,"load":7,"inject":5,"depress":6,"flowmax":200000,"depresstimeconst":5.0,"auxpos":[0,1,2,3,4,5,6,7]}],)"
     R"("driveparams":[{"drivetype":0,"currentinit":10000,"current":10000,"speedinit":325,"speedstart":425,)"
     R"("speedfull":1350,"speedstep":330,"speedsteptimediv":-5}]}})"},
};
}  // namespace

std::span<const InjectionValveBuiltInPod> InjectionValveBuiltInPods::all() { return builtInPods; }
