#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// A client of the program's telnet debug server on port 23 of one address: each test that starts the
// server gives it an address of its own (TestAddress.h), so that tests running side by side never share it.
class TelnetPeer
{
public:
    static constexpr uint16_t PORT = 23;
    // The server's greeting, ended by its prompt.
    static constexpr char GREETING[] = "Kernora Test Application\n\r>";

    explicit TelnetPeer(const std::string& address) : socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(PORT);
        peer.sin_addr.s_addr = inet_addr(address.c_str());
        connected = socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        timeval timeout{RECEIVE_WAIT_SECONDS, 0};
        if (connected)
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~TelnetPeer()
    {
        if (socket >= 0)
            ::close(socket);
    }
    TelnetPeer(const TelnetPeer&) = delete;
    TelnetPeer& operator=(const TelnetPeer&) = delete;

    bool Connected() const { return connected; }
    int Descriptor() const { return socket; }

    // Receives until the text holds at least count bytes, the peer closes or the receive wait passes.
    std::string Receive(size_t count)
    {
        std::string text;
        char buffer[4096];
        ssize_t received = 0;
        while (connected && text.size() < count && (received = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
            text.append(buffer, static_cast<size_t>(received));
        return text;
    }
    std::string ReceiveGreeting() { return Receive(sizeof GREETING - 1); }

private:
    static constexpr int RECEIVE_WAIT_SECONDS = 10;

    int socket;
    bool connected = false;
};
