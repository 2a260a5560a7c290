#include "AnalysisPopSignal.h"
#include "AnalysisPushSignal.h"
#include "PopSignal.h"
#include "ParameterHandlerTestSupport.h"

namespace
{
using Strings = std::vector<std::string>;

class ParameterContextsTest : public ParameterHandlerFixture
{
protected:
    // Sends the request as the run coordination's handshake and waits until it comes back.
    void FromHandshake(SigBase* request)
    {
        const size_t before = handshake->Received().size();
        RunInBlock(block, [&] { OSUtil::SendAs(request, handler->GetPid(), handshake->GetPid()); });
        EXPECT_TRUE(WaitUntil([&] { return handshake->Received().size() > before; }));
    }
    std::string Dump(const char* name) { return Ask(std::string("~PARA:DUMP \"") + name + "\""); }
    // Sends the request from the list unit, which is not the run coordination, and waits until it comes
    // back there.
    void FromOtherProcess(SigBase* request)
    {
        const size_t before = listUnit->Received().size();
        RunInBlock(block, [&] { OSUtil::SendAs(request, handler->GetPid(), listUnit->GetPid()); });
        EXPECT_TRUE(WaitUntil([&] { return listUnit->Received().size() > before; }));
    }
};

TEST_F(ParameterContextsTest, AMarkedPushOrPopTakesTheWholeContextFromAnySenderWithItsFullStamp)
{
    const AnalysisPushSignal push("Sampler", 70000);
    AnalysisPopSignal pop("Sampler", 70000);
    EXPECT_EQ(888, push.getMarker());
    EXPECT_EQ(999, pop.getMarker());
    EXPECT_EQ(0, PushSignal("Sampler", 1, "*").getMarker());
    EXPECT_NE(nullptr, signalCast<PushSignal>(static_cast<SigBase*>(&pop))) << "a pop is a push";

    FromOtherProcess(new AnalysisPushSignal("Sampler", 70000));
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("ctxt-Stack :'Sampler' list-Stacks : \n"));
    // Unmarked from the same sender: the named form.
    FromOtherProcess(new PushSignal("Sampler", 0, "~TESTPAR1"));
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("list-Stack ::'Sampler' top [1] ~TESTPAR1")) << Dump("~TESTPAR1");
    EXPECT_EQ((Strings{"Sampler, 70000, *", "Sampler, 0, ~TESTPAR1"}), diag->entries("PUSH"));

    FromOtherProcess(new AnalysisPopSignal("Sampler", 70000));
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("ctxt-Stack :---"));
    EXPECT_EQ((Strings{"Sampler, 70000, *"}), diag->entries("POP"));
    EXPECT_EQ((Strings{"AnalysisPushSignal", "PushSignal", "AnalysisPopSignal"}), listUnit->Received());
}

TEST_F(ParameterContextsTest, AHostSetDuringAnAnalysisContextIsWhatThePopRestores)
{
    EXPECT_EQ("RA 00000 ~TESTPAR1 4", Ask("~TESTPAR1 4"));
    FromHandshake(new PushSignal("MoccaHomeValues", 7, "~TESTPAR1"));
    EXPECT_EQ((Strings{"PushSignal"}), handshake->Received());
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("ctxt-Stack :'MoccaHomeValues' list-Stacks : \n"));

    EXPECT_EQ("RA 00000 ~TESTPAR1 6", Ask("~TESTPAR1 6"));
    owner->Clear();
    FromHandshake(new PopSignal("MoccaHomeValues", 7, "~TESTPAR1"));
    EXPECT_EQ((Strings{"PushSignal", "PopSignal"}), handshake->Received());
    EXPECT_EQ((Strings{"~TESTPAR1 6", "pattern ~TESTTT 1 x4"}), owner->Received())
        << "every context is popped and distributed; the system parameter has none";
    EXPECT_EQ("RA 00000 ~TESTPAR1 6", Ask("~TESTPAR1?"));
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("ctxt-Stack :---"));
}

TEST_F(ParameterContextsTest, AContextPopWithNothingToWaitForComesBackAtOnce)
{
    FromHandshake(new PopSignal("MoccaHomeValues", 7, "*"));
    EXPECT_EQ((Strings{"PopSignal"}), handshake->Received());
    EXPECT_TRUE(owner->Received().empty());
}

TEST_F(ParameterContextsTest, TheCoMaSourcePushesContextsAndOtherSourcesNamedValues)
{
    EXPECT_EQ("RA 00000 ~PARA:PUSH \"CoMa\",\"\",3", Ask("~PARA:PUSH \"CoMa\",\"\",3"));
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("ctxt-Stack :'CoMa' list-Stacks : \n"));
    EXPECT_NE(std::string::npos, Dump("~TESTSYS").find("ctxt-Stack :---")) << "a system parameter keeps no context";

    // Names split at blanks, commas and stars; pushed with stamp 0 onto the parameters' own stacks.
    EXPECT_EQ("RA 00000 ~PARA:PUSH \"lst\",\"~testpar1, ~TESTSYS*~nope\",0",
              Ask("~PARA:PUSH \"lst\",\"~testpar1, ~TESTSYS*~nope\",0"));
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("list-Stack ::'lst' top [1] ~TESTPAR1 3\n"));
    EXPECT_NE(std::string::npos, Dump("~TESTSYS").find("list-Stack ::'lst' top [1] ~TESTSYS 5\n"));
    const Strings pushes = diag->entries("PUSH");
    EXPECT_EQ((Strings{"CoMa, 3, *", "lst, 0, ~testpar1, ~TESTSYS*~nope"}), pushes);
}

TEST_F(ParameterContextsTest, ANamedPopRestoresThePushedValueAndIsAnsweredAfterItsDistribution)
{
    EXPECT_EQ("RA 00000 ~PARA:PUSH \"lst\",\"~TESTPAR1\",0", Ask("~PARA:PUSH \"lst\",\"~TESTPAR1\",0"));
    EXPECT_EQ("RA 00000 ~TESTPAR1 9", Ask("~TESTPAR1 9")) << "a host value clears the list stacks";
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("list-Stack :\""));

    EXPECT_EQ("RA 00000 ~PARA:PUSH \"lst\",\"~TESTPAR1\",0", Ask("~PARA:PUSH \"lst\",\"~TESTPAR1\",0"));
    owner->Clear();
    EXPECT_EQ("RA 00000 ~PARA:POP \"lst\",\"~TESTPAR1\",0", Ask("~PARA:POP \"lst\",\"~TESTPAR1\",0"));
    EXPECT_EQ((Strings{"~TESTPAR1 9"}), owner->Received());
    EXPECT_NE(std::string::npos, Dump("~TESTPAR1").find("list-Stack :\"")) << "the emptied stack is gone";
    EXPECT_EQ((Strings{"lst, 0, ~TESTPAR1"}), diag->entries("POP"));
}
}  // namespace
