#pragma once

#include <cstdint>
#include <memory>
#include <string>

class RunnableObject;

// One accepted client of a server with the two processes that serve it: an input process that reads
// the socket and an output process that writes to it. The connection owns the socket and both process
// objects; it closes the socket only after both processes have ended, since a closed descriptor's
// number is reused at once.
//
// Threads: the server process that accepted the client opens, starts and closes it; the connection's
// processes only use the socket.
class SocketConnection
{
public:
    SocketConnection();
    // Closes the connection.
    ~SocketConnection();
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // Takes the socket and the two process objects and creates their processes (no block), not yet
    // started. False when a process cannot be created: the connection is closed again at once.
    bool Open(int32_t socket, RunnableObject* input, const std::string& inputName, RunnableObject* output,
              const std::string& outputName, uint32_t stackSize, int priority);
    // Starts the input process, then the output process.
    void Start();
    // Wakes the processes blocked on the socket, kills both (waiting for their end), deletes them and
    // closes the socket. Nothing when not open. A point where the caller may be ended.
    void Close();

    bool IsOpen() const { return open; }
    int32_t GetSocket() const { return socket; }
    int32_t GetInputPid() const { return inputPid; }
    int32_t GetOutputPid() const { return outputPid; }

private:
    bool open;
    int32_t socket;
    std::unique_ptr<RunnableObject> input;
    std::unique_ptr<RunnableObject> output;
    int32_t inputPid;
    int32_t outputPid;
};
