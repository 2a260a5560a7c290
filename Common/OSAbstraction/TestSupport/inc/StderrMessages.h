#pragma once

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// Catches what the program writes to standard error while it lives, one message per write: the
// standard error descriptor is replaced by a packet socket, which keeps the boundaries of writes. The
// test's thread makes, reads and drops it; the writes of any thread are caught.
class StderrMessages
{
public:
    StderrMessages()
    {
        savedStderr = dup(STDERR_FILENO);
        socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets);
        dup2(sockets[0], STDERR_FILENO);
    }
    ~StderrMessages()
    {
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        close(sockets[0]);
        close(sockets[1]);
    }
    StderrMessages(const StderrMessages&) = delete;
    StderrMessages& operator=(const StderrMessages&) = delete;

    // The messages written since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> messages;
        std::vector<char> buffer(1 << 17);
        while (true)
        {
            ssize_t length = recv(sockets[1], buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (length < 0 && errno == EINTR)
                continue;
            if (length < 0)
                break;
            messages.emplace_back(buffer.data(), static_cast<size_t>(length));
        }
        return messages;
    }

    // All messages since the last call, joined.
    std::string Text()
    {
        std::string text;
        for (const std::string& message : Take())
            text += message;
        return text;
    }

private:
    int savedStderr;
    int sockets[2];
};
