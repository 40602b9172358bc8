/*
 * Launches a program with fork and execve and follows it until it is reaped. The constructor does
 * the whole launch; when a file cannot be opened or the fork fails, child stays without a valid
 * pid and the other methods treat the program as not started. hasEnded() polls without blocking
 * and stores the wait status, and waitForEnd(), signal() and the destructor all go through it.
 * Because of that, a signal is sent only to a child not yet reaped, whose pid cannot have been
 * reused.
 */
#include "support/ChildProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{

namespace
{
    // The result points into the given strings, which must stay alive and unchanged until execve
    // has read them. The closing null pointer is how execve finds the end of the list.
    std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
        return pointers;
    }

    std::string contentsOf (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }
}

ChildProgram::ChildProgram (Setup s)
    : setup (std::move (s))
{
    // Everything the child needs is made before it starts: between fork and
    // exec it may only make plain system calls.
    std::vector<std::string> argumentStrings { setup.program };
    argumentStrings.insert (argumentStrings.end(), setup.arguments.begin(), setup.arguments.end());
    auto environmentStrings = setup.environment;
    const auto arguments = pointersTo (argumentStrings);
    const auto environment = pointersTo (environmentStrings);

    // Close-on-exec covers these descriptors themselves; the copies dup2 makes on 0, 1 and 2 lack
    // the flag and survive into the program.
    const int output = ::open (setup.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int error = ::open (setup.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);

    if (output >= 0 && error >= 0 && input >= 0)
    {
        child = ::fork();

        if (child == 0)
        {
            // The test's threads may block or ignore signals; the program
            // starts with none of that.
            sigset_t none;
            // A blocked mask and ignored signals are inherited through execve, so both are reset
            // here.
            sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;

            for (const int number : { SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD })
                ::sigaction (number, &byDefault, nullptr);

            if (::dup2 (input, 0) < 0 || ::dup2 (output, 1) < 0 || ::dup2 (error, 2) < 0)
                ::_exit (127);

           #ifdef SYS_close_range
            // Nothing the test holds open (its display connection) reaches
            // the program.
            ::syscall (SYS_close_range, 3u, ~0u, 0u);
           #endif

            // The output files are already open, so their relative paths refer to the test's
            // folder, whereas a relative program path is looked up from the new one.
            if (! setup.workingFolder.empty() && ::chdir (setup.workingFolder.c_str()) != 0)
                ::_exit (127);

            ::execve (setup.program.c_str(), arguments.data(), environment.data());
            ::_exit (127);
        }
    }

    for (const int fd : { output, error, input })
        if (fd >= 0)
            ::close (fd);
}

ChildProgram::~ChildProgram()
{
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows does come to an end.
    if (started() && ! hasEnded())
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &waitStatus, 0);
    }
}

bool ChildProgram::hasEnded()
{
    // A program that never started counts as ended, so waitForEnd() returns true at once;
    // started() tells the two cases apart.
    if (! started() || ended)
        return true;

    int statusNow = 0;
    const auto result = ::waitpid (child, &statusNow, WNOHANG);

    if (result == child)
    {
        ended = true;
        waitStatus = statusNow;
    }

    return ended;
}

bool ChildProgram::waitForEnd (std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;

    while (! hasEnded())
    {
        // Checked after hasEnded(), so even a limit of zero polls the child once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

bool ChildProgram::catchesSignal (int number) const
{
    if (! started() || ended)
        return false;

    std::ifstream status ("/proc/" + std::to_string (child) + "/status");
    std::string line;

    // The line holds a hexadecimal mask in which signal n is bit n - 1. For SIGTERM, 15, a mask of
    // 4000 shifted right by 14 leaves 1, so the signal is caught.
    while (std::getline (status, line))
        if (line.rfind ("SigCgt:", 0) == 0)
            return ((std::stoull (line.substr (7), nullptr, 16) >> (number - 1)) & 1) != 0;

    return false;
}

void ChildProgram::signal (int number)
{
    if (started() && ! hasEnded())
        ::kill (child, number);
}

std::string ChildProgram::describe (int status)
{
    if (WIFEXITED (status))
        return "exit status " + std::to_string (WEXITSTATUS (status));

    if (WIFSIGNALED (status))
    {
        // The abbreviation comes without its prefix and is null for an unknown number: status 15
        // reads "killed by signal 15 (SIGTERM)".
        const char* name = ::sigabbrev_np (WTERMSIG (status));
        return "killed by signal " + std::to_string (WTERMSIG (status)) + " (SIG" + (name != nullptr ? name : "?") + ")";
    }

    return "wait status " + std::to_string (status);
}

std::string ChildProgram::standardError() const  { return contentsOf (setup.errorFile); }
std::string ChildProgram::standardOutput() const { return contentsOf (setup.outputFile); }

} // namespace testing_support
