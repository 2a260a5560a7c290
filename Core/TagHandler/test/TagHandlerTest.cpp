#include "DynamicCoreParts.h"
#include "EETagHandler.h"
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
            // The static core's EEPROM tag handler, which learns the tag handler's pid in INIT phase 1.
            eepromTags.reset(DynamicCoreParts::MakeProcess("EETagHandler", DynamicCoreSetup{}));
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            tagHandler->Start();
            eepromTags->Start();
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
        eepromTags.reset();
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
    std::unique_ptr<AppProcess> eepromTags;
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

TEST_F(TagHandlerTest, EepromTagsRegisteredInABlockAreListedThereInNameOrder)
{
    const int32_t other = OSUtil::CreateBlock("TagHandlerOtherBlock", 0, "", true);
    RunInBlock(other, [] { EETagHandler::Instance()->RegisterTag("Motor07", 1, 7, true); });
    RunInBlock(block, [] {
        for (const char* name : {"Motor02", "Motor00", "Motor01"})
            EETagHandler::Instance()->RegisterTag(name, 1, 0, true);
    });
    EXPECT_TRUE(WaitUntil([&] { return Ask("TAG:TAGS?") == "RA 00000 TAG:TAGS \"Motor00, Motor01, Motor02\""; }))
        << Ask("TAG:TAGS?");
    OSUtil::KillBlock(other);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TagHandlerTest, ASecondRegistrationOfANameInTheSameBlockIsReported)
{
    RunInBlock(block, [] {
        EETagHandler::Instance()->RegisterTag("Motor00", 1, 0, true);
        EETagHandler::Instance()->RegisterTag("Motor00", 1, 0, true);
    });
    EXPECT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"TagHandler, tag name already exists"}, panics.Texts());
    EXPECT_EQ("RA 00000 TAG:TAGS \"Motor00\"", Ask("TAG:TAGS?"));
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
