#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "RFTagHandler.h"
#include "SignalHandle.h"
#include "TagHandler.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("TagHandlerTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// A core with a Parser and the tag handler, through the INIT phases 1 to 6; the "TAG:" instructions
// are registered in phase 2, as a dynamic core main does.
class TagHandlerTest : public ::testing::Test
{
protected:
    TagHandlerTest() : block(OSUtil::CreateBlock("TagHandlerBlock", 0, "", true))
    {
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            tagHandler = std::make_unique<TagHandler>();
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            tagHandler->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
            {
                runInitPhase(phase, initSignal);
                if (phase == 1)
                    EXPECT_TRUE(TagHandler::RegisterCommands());
            }
        });
    }
    ~TagHandlerTest() override
    {
        tagHandler.reset();
        parser.reset();
        initSignal->free();
        OSUtil::KillBlock(block);
    }

    // The answer line of an instruction: "RA" or "RE", the code, the text.
    std::string Ask(const std::string& line)
    {
        std::string result = "no answer";
        RunInBlock(block, [&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
            if (answer == nullptr)
                return;
            result = AnswerLine(*answer);
        });
        return result;
    }

    PanicRecorder panics;
    int32_t block;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<TagHandler> tagHandler;
};

TEST_F(TagHandlerTest, WithoutRegisteredTagsTheListIsEmptyAndEveryNamedTagIsUnknown)
{
    EXPECT_EQ("RA 00000 TAG:TAGS \"\"", Ask("TAG:TAGS?"));
    const char* const onATag[] = {
        "TAG:~TEST? \"COL1\"",
        "TAG:ACT \"COL1\"",
        "TAG:DEACT \"COL1\"",
        "TAG:FIELDS? \"COL1\"",
        "TAG:SET \"COL1\",\"SN\",\"STRING\",\"1\"",
        "TAG:GET? \"COL1\",\"SN\"",
        "TAG:DEL \"COL1\",\"SN\"",
        "TAG:~CONFIG \"COL1\",1,2",
        "TAG:~CONFIG? \"COL1\"",
        "TAG:STAT? \"COL1\"",
        "TAG:MEM? \"COL1\"",
        "TAG:DUMP \"COL1\"",
        "TAG:~TEST \"COL1\",5",
        "TAG:UNLOCK \"COL1\",\"ABCDEF\"",
        "TAG:CLEAR \"COL1\"",
    };
    for (const char* line : onATag)
        EXPECT_EQ("RE 00616", Ask(line).substr(0, 8)) << line;
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(RFTagHandlerTest, OneInstancePerProgramAndASecondIsReported)
{
    PanicRecorder panics;
    EXPECT_EQ(nullptr, RFTagHandler::Instance());
    std::unique_ptr<RFTagHandler> first(RFTagHandler::Create());
    EXPECT_EQ(first.get(), RFTagHandler::Instance());
    std::unique_ptr<RFTagHandler> second(RFTagHandler::Create());
    EXPECT_EQ(second.get(), RFTagHandler::Instance());
    second.reset();
    first.reset();
    EXPECT_EQ(nullptr, RFTagHandler::Instance());
    EXPECT_EQ(
        (std::vector<std::string>{"RFTagHandler: Instance does not exist.", "RFTagHandler: Instance already exists.",
                                  "RFTagHandler: Instance does not exist."}),
        panics.Texts());
}
}  // namespace
