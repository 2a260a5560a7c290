#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

inline std::string TavokGrant(uint16_t socket, uint8_t count = 1);
inline std::string TavokUnit(uint16_t socket, const std::string& data);

// A controller of the command protocol on TCP port 9100 of the program's address (127.0.0.x), that
// reads whole units: a head of two bytes length and two bytes socket number, then the data. Every read
// waits ten seconds at most. A receive buffer size other than 0 is set before the connection is made,
// so that it holds. Used on the test's thread.
class TavokPeer
{
public:
    static constexpr uint16_t TAVOK_PORT = 9100;

    explicit TavokPeer(const std::string& address, int receiveBuffer = 0) : socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        if (socket >= 0 && receiveBuffer != 0)
            ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(TAVOK_PORT);
        peer.sin_addr.s_addr = inet_addr(address.c_str());
        connected = socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        timeval timeout{RECEIVE_WAIT_SECONDS, 0};
        // Each write goes out at once: a grant written alone and the unit written after it would
        // otherwise wait for the module's delayed acknowledgement of the grant (about 40 ms).
        const int noDelay = 1;
        if (connected)
        {
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        }
    }
    ~TavokPeer()
    {
        if (socket >= 0)
            ::close(socket);
    }
    TavokPeer(const TavokPeer&) = delete;
    TavokPeer& operator=(const TavokPeer&) = delete;

    bool Connected() const { return connected; }
    // Whether a read has met the end of the connection.
    bool Ended() const { return ended; }
    int Descriptor() const { return socket; }
    void Send(const std::string& bytes) const
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    }
    // The next unit, head included; empty when the connection ends or nothing comes in time. The grants
    // of flow-control frames are counted on the way. Units that came while a send waited for its grant
    // come first.
    std::string Unit() const
    {
        if (held.empty())
            return NextUnit();
        std::string unit = std::move(held.front());
        held.pop_front();
        return unit;
    }
    // Sends a unit on the socket with one out-buffer granted for its answer. The module takes on a
    // socket only as many units as it has granted there (one before its first grant) and ends the
    // connection of a controller that sends more, so the unit waits for the module's next grant.
    void SendUnit(uint16_t socket, const std::string& data) const
    {
        auto granted = grants.try_emplace(socket, 1).first;
        // What comes meanwhile (answers, events) is kept for the readers.
        while (granted->second == 0)
        {
            std::string unit = NextUnit();
            if (unit.empty())
            {
                ADD_FAILURE() << "no grant for socket " << socket;
                break;
            }
            if (!IsFlowControl(unit))
                held.push_back(std::move(unit));
        }
        if (granted->second > 0)
            --granted->second;
        Send(TavokGrant(socket) + TavokUnit(socket, data));
    }
    // A unit has been opened on the socket: it takes one unit before its first grant, whatever a unit
    // closed before on the same number was still granted.
    void ForgetGrants(uint16_t socket) const { grants.erase(socket); }
    // The next unit that is not a flow-control frame.
    std::string Answer() const
    {
        for (std::string unit = Unit(); !unit.empty(); unit = Unit())
        {
            if (!IsFlowControl(unit))
                return unit;
        }
        return "";
    }
    // The answer to the connection request: the next unit whose data begin with 0xFFFF, the flow-control
    // frames before it skipped; empty when the connection ends or nothing comes in time.
    std::string ConnectionAnswer() const
    {
        std::string answer = Unit();
        while (!answer.empty() && answer.compare(4, 2, std::string("\xFF\xFF", 2)) != 0)
            answer = Unit();
        return answer;
    }
    // Waits for the next unit that is the given one; false when the connection ends or nothing comes
    // in time.
    bool WaitFor(const std::string& wanted) const
    {
        for (std::string unit = Unit(); !unit.empty(); unit = Unit())
        {
            if (unit == wanted)
                return true;
        }
        return false;
    }

    // Whether the module ends the connection before the receive wait passes (reading what comes
    // before).
    bool ClosedByModule() const
    {
        char buffer[256];
        ssize_t received = 0;
        while (connected && (received = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
        {
        }
        return connected && received == 0;
    }

private:
    static constexpr int RECEIVE_WAIT_SECONDS = 10;

    static bool IsFlowControl(const std::string& unit) { return unit.compare(2, 2, std::string("\xFF\xFF", 2)) == 0; }

    // The next unit from the connection itself.
    std::string NextUnit() const
    {
        const std::string head = Receive(4);
        if (head.size() < 4)
            return "";
        const size_t length = static_cast<uint8_t>(head[0]) << 8 | static_cast<uint8_t>(head[1]);
        const std::string unit = length <= 4 ? head : head + Receive(length - 4);
        if (IsFlowControl(unit))
            TakeGrants(unit);
        return unit;
    }

    std::string Receive(size_t count) const
    {
        std::string text;
        char buffer[256];
        ssize_t received = 0;
        while (connected && text.size() < count &&
               (received = ::recv(socket, buffer, std::min(sizeof buffer, count - text.size()), 0)) > 0)
            text.append(buffer, static_cast<size_t>(received));
        // A read that waited out its time leaves the connection as it is; any other end of the read is
        // the end of the connection.
        if (connected && text.size() < count &&
            !(received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
            ended = true;
        return text;
    }

    // Counts the grants of a flow-control frame: entries of socket number (two bytes) and count.
    void TakeGrants(const std::string& unit) const
    {
        for (size_t at = 4; at + 3 <= unit.size(); at += 3)
        {
            const auto number = static_cast<uint16_t>(static_cast<uint8_t>(unit[at]) << 8 |
                                                      static_cast<uint8_t>(unit[at + 1]));
            grants.try_emplace(number, 1).first->second += static_cast<uint8_t>(unit[at + 2]);
        }
    }

    int socket;
    bool connected = false;
    mutable bool ended = false;
    // The units the module still takes, by socket.
    mutable std::map<uint16_t, int> grants;
    // Units read while a send waited for its grant, not yet taken.
    mutable std::deque<std::string> held;
};

// The connection request of a controller.
inline const std::string TAVOK_REDCARD("\x00\x06\xFF\xFF\xFF\xFF", 6);

// Triggers (one unless count says more) for the module's answers on a socket.
inline std::string TavokGrant(uint16_t socket, uint8_t count)
{
    return std::string("\x00\x07\xFF\xFF", 4) + static_cast<char>(socket >> 8) + static_cast<char>(socket & 0xFF) +
           static_cast<char>(count);
}

// A unit of the given data on a socket.
inline std::string TavokUnit(uint16_t socket, const std::string& data)
{
    const size_t length = data.size() + 4;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), static_cast<char>(socket >> 8),
                       static_cast<char>(socket & 0xFF)} +
           data;
}
