#include "ParameterHandlerTestSupport.h"

namespace
{
// The run timer's setpoints reach it through the parameter handler, as in a dynamic core.
class RunCoordinationParametersTest : public ParameterHandlerFixture
{
protected:
    void MakeOwners() override
    {
        owners.push_back(std::make_unique<SteppedRunTimer>(true));
        runTimer = static_cast<SteppedRunTimer*>(owners.back().get());
    }

    SteppedRunTimer* runTimer = nullptr;
};

TEST_F(RunCoordinationParametersTest, StopAndPostTimesAreSetAndQueriedThroughTheHandler)
{
    EXPECT_EQ("RA 00000 STPT 0.00", Ask("STPT?"));
    EXPECT_EQ("RA 00000 STPT 1.50", Ask("STPT 1.50"));
    EXPECT_EQ("RA 00000 STPT 1.50", Ask("STPT?"));
    EXPECT_EQ("RA 00000 ACT:STPT 0.00", Ask("ACT:STPT?")) << "the actual value is the run timer's own";
    EXPECT_EQ("RA 00000 POST 0.25", Ask("POST 0.25"));
    EXPECT_EQ("RA 00000 POST 0.25", Ask("POST?"));
    EXPECT_EQ("RA 00000 ~PARA:DUMP \"CATEGORY=1, STORAGE=2, TOK=10906, SETPNT='STPT 1.50', fd='STPT 0', "
              "stack able=YES, ctxt-Stack :---\n, list-Stack :\"",
              Ask("~PARA:DUMP \"STPT\""));
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
