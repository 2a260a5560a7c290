#include "CmdLineParams.h"
#include "DiagBuffer.h"
#include "FileSystemTestRoot.h"
#include "InCuProcess.h"
#include "LanToTavok.h"
#include "ParserTestSupport.h"
#include "SWWatchdogLink.h"
#include "TavokController.h"
#include "TavokStack.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace std::string_literals;

const std::string OWN_TYPE = "P5107K";
const std::string OWN_SERIAL = "DEABC12345";

// A unit on the wire: length and socket number big-endian, then the data.
std::string Unit(uint16_t socket, const std::string& data)
{
    const size_t length = 4 + data.size();
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), static_cast<char>(socket >> 8),
                       static_cast<char>(socket & 0xFF)} +
           data;
}

// The data of a scrambled socket: every byte combined with the mask that both ends use.
std::string Scrambled(std::string data)
{
    for (char& byte : data)
        byte = static_cast<char>(byte ^ 0x5A);
    return data;
}

// The controller lets the module send one unit on the socket.
std::string Grant(uint16_t socket)
{
    return Unit(0xFFFF, std::string{static_cast<char>(socket >> 8), static_cast<char>(socket & 0xFF), '\x01'});
}

// The protocol stack of the first stack of a program, its LAN transport on a free port, for a module
// whose type and serial number lie in a root folder of its own.
struct ProtocolStackPart
{
    ProtocolStackPart() : previousParams(GetCmdLineParams())
    {
        SetCmdLineParams("PelkoHost /AUTOSTART");
        TavokStack::markProgramStart();
        LanToTavok::SetPort(0);
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        EXPECT_TRUE(VersionInfo::SetType(OWN_TYPE));
        EXPECT_TRUE(VersionInfo::SetSerialNumber(OWN_SERIAL));
        stack = std::make_unique<TavokStack>();
        stack->startProcesses(-1);
        stack->activate();
    }
    ~ProtocolStackPart()
    {
        stack.reset();
        LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
        SetCmdLineParams(previousParams.c_str());
    }

    std::string previousParams;
    FileSystemTestRoot root;
    std::unique_ptr<TavokStack> stack;
};

// The input unit's process and its logs; made by the Parser fixture while it starts the block, so they
// exist before it.
struct InputUnitPart
{
    std::shared_ptr<DiagBuffer> instructionLog = std::make_shared<DiagBuffer>("INST", "%s, %d, %s");
    std::shared_ptr<DiagBuffer> filteredLog = std::make_shared<DiagBuffer>("IINS", "%s, %d, %s");
    std::shared_ptr<DiagBuffer> rejectionLog = std::make_shared<DiagBuffer>("REPL", "%s, %d, %s");
    std::unique_ptr<InCuProcess> inCu;
};

// A block with the Parser, the owner of a test command and the input unit's process, which registers
// its kind of command unit with the protocol stack; a controller reaches it over TCP.
class TavokInCuTest : protected ProtocolStackPart, protected InputUnitPart, public ParserFixture
{
protected:
    TavokInCuTest()
        : ParserFixture([this](InitSignal& init) {
              inCu = std::make_unique<InCuProcess>("TestCore", instructionLog, filteredLog, rejectionLog);
              init.setPid("Tavok", stack->dispatcherPid());
              inCu->Start();
          })
    {
        owner->answer = [](TotabSignal& command) -> int32_t {
            if (command.getToken() == 2)
                command.setInt(5, 0, 0);
            return 0;
        };
        Register({
            {"MNEM [<in:int>]", 1, "ParserTestOwner", nullptr, 0x2},
            {"Q? <out:int>", 2, "ParserTestOwner", nullptr, 0x1},
        });
        FinishStart();
    }
    // The unit's link to the software watchdog is shared by the tests of the program: left unset.
    ~TavokInCuTest() override
    {
        inCu.reset();
        InCuProcess::watchdog().reset();
    }

    // The port of the LAN transport, once it listens.
    uint16_t Port()
    {
        EXPECT_TRUE(WaitUntil([&] { return stack->lanPort() != 0; }));
        return stack->lanPort();
    }
    // The connection request of a controller; it gets the control sockets 0xF800 to 0xF802.
    static void Connect(TavokController& controller)
    {
        controller.Send("\x00\x06\xFF\xFF\xFF\xFF"s);
        EXPECT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.ReadUnit());
    }
    // OPEN of the input unit on the open socket; the answer.
    std::string Open(TavokController& controller) const
    {
        controller.Send(Grant(0xF802) + Unit(0xF802, OPEN));
        return controller.ReadAnswer();
    }
    // One buffer of 1024 bytes each way.
    const std::string OPEN = "\x09"s + OWN_TYPE + '\0' + OWN_SERIAL + '\0' + "IN\0"s + "\x01\x04\x00\x01\x04\x00"s;
};

TEST_F(TavokInCuTest, AControllerOpensTheInputUnitSendsLinesAndClosesIt)
{
    TavokController controller(Port());
    Connect(controller);
    // The unit's socket is the first local number after the three control sockets.
    ASSERT_EQ(Unit(0xF802, OPEN + "\xF8\x03"s), Open(controller));

    const struct
    {
        const char* line;
        const char* answer;
    } lines[] = {
        {"MNEM 1;Q?!", "RA 00000 MNEM ;Q 5"},
        {"XYZZY", "RE 00503 XYZZY"},
    };
    for (const auto& line : lines)
    {
        SCOPED_TRACE(line.line);
        controller.Send(Grant(0xF803) + Unit(0xF803, line.line));
        EXPECT_EQ(Unit(0xF803, line.answer), controller.ReadAnswer());
        // The next line may go only after the module's trigger: it drops a line sent before.
        EXPECT_TRUE(controller.WaitForTrigger(0xF803));
    }

    // CLOSE on the config socket is answered with the request; the socket is gone from the list.
    controller.Send(Grant(0xF800) + Unit(0xF800, "\x0A\xF8\x03"s));
    EXPECT_EQ(Unit(0xF800, "\x0A\xF8\x03"s), controller.ReadAnswer());
    EXPECT_TRUE(controller.WaitForTrigger(0xF800));
    controller.Send(Grant(0xF800) + Unit(0xF800, "\x0B"s));
    EXPECT_EQ(Unit(0xF800, "\x0B\xF8\x00\xF8\x01\xF8\x02"s), controller.ReadAnswer());
}

TEST_F(TavokInCuTest, AfterObfuscationTheNextUnitExchangesScrambledDataAndTheControlSocketsDoNot)
{
    TavokController controller(Port());
    Connect(controller);
    controller.Send(Grant(0xF800) + Unit(0xF800, "\x18"s));
    EXPECT_EQ(Unit(0xF800, "\x18"s), controller.ReadAnswer());
    ASSERT_EQ(Unit(0xF802, OPEN + "\xF8\x03"s), Open(controller));
    controller.Send(Grant(0xF803) + Unit(0xF803, Scrambled("MNEM 1;Q?!")));
    EXPECT_EQ(Unit(0xF803, Scrambled("RA 00000 MNEM ;Q 5")), controller.ReadAnswer());
}
} // namespace
