#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A program started with pipes on its standard input, output and error, and an environment without a
// display (plus the given variables), for tests that drive the program as a user on a terminal would.
class ChildProcess
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const Environment& environment = {})
    {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input = in[1];
        output = out[0];
        error = err[0];
    }
    ~ChildProcess()
    {
        CloseInput();
        if (pid > 0 && !reaped)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
        if (error >= 0)
            close(error);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    void Signal(int signal) const
    {
        if (pid > 0 && !reaped)
            kill(pid, signal);
    }

    // Writes the line and its end to the input. The outputs are read meanwhile, so that a long line
    // never waits for a program that waits for its outputs to be read; a write of at most PIPE_BUF bytes
    // to a pipe that has room never blocks.
    void Type(const std::string& line)
    {
        const std::string text = line + "\n";
        size_t written = 0;
        while (input >= 0 && written < text.size())
        {
            pollfd fds[3] = {{input, POLLOUT, 0}, {output, POLLIN, 0}, {error, POLLIN, 0}};
            if (poll(fds, 3, -1) < 0)
                return;
            ReadOne(fds[1], output, outText);
            ReadOne(fds[2], error, errText);
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
                return;
            if ((fds[0].revents & POLLOUT) == 0)
                continue;
            const ssize_t count = write(input, text.data() + written, std::min<size_t>(text.size() - written, PIPE_BUF));
            if (count <= 0)
                return;
            written += static_cast<size_t>(count);
        }
    }
    void CloseInput()
    {
        if (input >= 0)
            close(input);
        input = -1;
    }

    // Reads both outputs until the standard output holds the line (or the error output the text, when
    // onError); false when the time passes or the program ends first.
    bool WaitForOutputLine(const std::string& line, int timeoutMs = 30000)
    {
        return WaitFor([&] { return HasLine(outText, line); }, timeoutMs);
    }
    bool WaitForOutputText(const std::string& text, int timeoutMs = 30000)
    {
        return WaitFor([&] { return outText.find(text) != std::string::npos; }, timeoutMs);
    }
    bool WaitForErrorText(const std::string& text, int timeoutMs = 30000)
    {
        return WaitForErrorTextAfter(text, 0, timeoutMs);
    }
    // The same for text written after the first `from` characters of the error output.
    bool WaitForErrorTextAfter(const std::string& text, size_t from, int timeoutMs = 30000)
    {
        return WaitFor([&] { return errText.find(text, from) != std::string::npos; }, timeoutMs);
    }

    // Waits for the end; the raw wait status (again once it has been seen), or -1 when it did not end in
    // time or never started. The end is looked for at least once, so that a time of 0 answers whether
    // the program has ended by now.
    int WaitForEnd(int timeoutMs = 30000)
    {
        if (pid <= 0)
            return -1;
        if (reaped)
            return endStatus;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            if (waitpid(pid, &endStatus, WNOHANG) == pid)
            {
                reaped = true;
                ReadAvailable(0);
                return endStatus;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return -1;
            ReadAvailable(20);
        }
    }

    const std::string& Output() const { return outText; }
    const std::string& ErrorOutput() const { return errText; }

private:
    static bool HasLine(const std::string& text, const std::string& line)
    {
        return text.compare(0, line.size() + 1, line + "\n") == 0 || text.find("\n" + line + "\n") != std::string::npos;
    }

    template <typename Done>
    bool WaitFor(Done done, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= deadline || !ReadAvailable(50))
                return done();
        }
        return true;
    }

    // Reads what is there within waitMs; false when both outputs have ended.
    bool ReadAvailable(int waitMs)
    {
        pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
        if (output < 0 && error < 0)
            return false;
        if (poll(fds, 2, waitMs) <= 0)
            return true;
        ReadOne(fds[0], output, outText);
        ReadOne(fds[1], error, errText);
        return output >= 0 || error >= 0;
    }
    static void ReadOne(const pollfd& fd, int& descriptor, std::string& text)
    {
        if (descriptor < 0 || (fd.revents & (POLLIN | POLLHUP)) == 0)
            return;
        char buffer[4096];
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count > 0)
        {
            text.append(buffer, static_cast<size_t>(count));
            return;
        }
        close(descriptor);
        descriptor = -1;
    }

    pid_t pid = -1;
    bool reaped = false;
    int endStatus = 0;
    int input = -1;
    int output = -1;
    int error = -1;
    std::string outText;
    std::string errText;
};
