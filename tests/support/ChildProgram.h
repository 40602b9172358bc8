#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support
{

// A program run in a child process of the test with exactly the arguments,
// environment and working folder given. They are bytes, passed on as they
// are: none of them needs to be UTF-8, and none goes through JUCE's decoder
// in the test's own process. Its standard output and error are kept in files.
// A child still running when the object ends is killed and reaped, so a test
// that fails half-way leaves no process behind.
class ChildProgram
{
public:
    struct Setup
    {
        std::string program;
        std::vector<std::string> arguments;     // after the program's own name
        std::vector<std::string> environment;   // "NAME=value", the whole environment
        std::string workingFolder;              // empty: the test's own
        std::string outputFile;                 // standard output
        std::string errorFile;                  // standard error
    };

    explicit ChildProgram (Setup);
    ~ChildProgram();

    // Whether the child process was made and its program run (an exec that
    // fails ends the child with status 127).
    bool started() const { return child > 0; }
    pid_t pid() const { return child; }

    // Waits until the child has ended or the time has run out; gives whether
    // it has ended. Once it has, status() is its wait status.
    bool waitForEnd (std::chrono::milliseconds limit);
    bool hasEnded();
    int status() const { return waitStatus; }

    // Whether the running child has a handler of its own for a signal (as
    // /proc tells it), so that the signal no longer ends it outright.
    bool catchesSignal (int number) const;

    // Sends the child a signal while it runs.
    void signal (int number);

    // The wait status in words: "exit status N" or "killed by signal N (SIGxxx)".
    static std::string describe (int waitStatus);

    // What the child wrote to its standard error (or output) so far.
    std::string standardError() const;
    std::string standardOutput() const;

private:
    Setup setup;
    pid_t child = -1;
    bool ended = false;
    int waitStatus = 0;
};

} // namespace testing_support
