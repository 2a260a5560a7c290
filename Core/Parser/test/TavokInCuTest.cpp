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

// A block with the Parser, the owner of a test command and the input unit's process, which registers
// its kind of command unit with the protocol stack; a controller reaches it over TCP.
class TavokInCuTest : protected ProtocolStackPart, public ParserFixture
{
protected:
    TavokInCuTest()
        : ParserFixture([this](InitSignal& init) {
              inCu = std::make_unique<InCuProcess>("TestCore", &instructionLog, &filteredLog, &rejectionLog);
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

    DiagBuffer instructionLog{"INST", "%s, %d, %s"};
    DiagBuffer filteredLog{"IINS", "%s, %d, %s"};
    DiagBuffer rejectionLog{"REPL", "%s, %d, %s"};
    std::unique_ptr<InCuProcess> inCu;
};

TEST_F(TavokInCuTest, AControllerOpensTheInputUnitSendsLinesAndClosesIt)
{
    ASSERT_TRUE(WaitUntil([&] { return stack->lanPort() != 0; }));
    TavokController controller(stack->lanPort());
    controller.Send("\x00\x06\xFF\xFF\xFF\xFF"s);
    ASSERT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.ReadUnit());

    // OPEN on the open socket: one buffer of 1024 bytes each way.
    const std::string open = "\x09"s + OWN_TYPE + '\0' + OWN_SERIAL + '\0' + "IN\0"s + "\x01\x04\x00\x01\x04\x00"s;
    controller.Send(Grant(0xF802) + Unit(0xF802, open));
    // The unit's socket is the first local number after the three control sockets.
    ASSERT_EQ(Unit(0xF802, open + "\xF8\x03"s), controller.ReadAnswer());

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
    }

    // CLOSE on the config socket is answered with the request; the socket is gone from the list.
    controller.Send(Grant(0xF800) + Unit(0xF800, "\x0A\xF8\x03"s));
    EXPECT_EQ(Unit(0xF800, "\x0A\xF8\x03"s), controller.ReadAnswer());
    controller.Send(Grant(0xF800) + Unit(0xF800, "\x0B"s));
    EXPECT_EQ(Unit(0xF800, "\x0B\xF8\x00\xF8\x01\xF8\x02"s), controller.ReadAnswer());
}
} // namespace
