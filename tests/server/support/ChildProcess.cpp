/*
 * Starts a program in a child process with its output going to a file, follows it until it ends
 * and reads that output back. The constructor forks, then waits on a pipe to learn whether exec
 * worked, so a finished construction means the program did start. FPid holds the child until it is
 * reaped and is -1 afterwards. Signal, Finished and the destructor ask Running first, so no signal
 * goes to a process number that was already given back to the system.
 */
#include "support/ChildProcess.h"

#include "support/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int OpenOrRaise(const char* path, int flags)
{
    // O_CLOEXEC keeps this descriptor out of the started program. The copies dup2 makes do not
    // carry the flag, so standard input, output and error stay open there.
    const int descriptor = ::open(path, flags | O_CLOEXEC, 0644);
    if (descriptor < 0)
        throw std::runtime_error(std::string("open ") + path + ": " + std::strerror(errno));
    return descriptor;
}

// Between fork and exec only async-signal-safe calls; an exec failure's errno
// goes back through the pipe, which closes on a successful exec.
[[noreturn]] void BecomeProgram(char* const* argv, pid_t parent, int input, int output, int failure)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before prctl took effect, and then no death signal would come. A
    // changed parent process number shows that case.
    if (::getppid() != parent)
        ::_exit(127);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::execvp(argv[0], argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(failure, &error, sizeof error);
    ::_exit(127);
}

std::string Joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

}

TChildProcess::TChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& output)
    : FOutput(output)
{
    // Built before the fork, because allocating memory is not async-signal-safe. The pointers lead
    // into the caller's strings, and execvp needs the null at the end.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int input = OpenOrRaise("/dev/null", O_RDONLY);
    const int written = OpenOrRaise(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
    int failure[2];
    if (::pipe2(failure, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const pid_t parent = ::getpid();
    FPid = ::fork();
    if (FPid == 0)
        BecomeProgram(argv.data(), parent, input, written, failure[1]);
    // Saved at once, since the close calls below may overwrite errno.
    const int forkError = errno;
    ::close(failure[1]);
    ::close(input);
    ::close(written);
    int execError = 0;
    // The read ends only when no write end is left open, so the parent must have closed its own
    // before this. A successful exec gives 0 bytes, a failed one the whole errno value.
    const bool execFailed = FPid > 0 && ::read(failure[0], &execError, sizeof execError) == sizeof execError;
    ::close(failure[0]);
    if (FPid < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(forkError)));
    if (execFailed) {
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
        throw std::runtime_error("cannot run " + arguments.front() + ": " + std::strerror(execError));
    }
}

TChildProcess::~TChildProcess()
{
    if (Running()) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
}

bool TChildProcess::Running()
{
    if (FPid < 0)
        return false;
    int status = 0;
    // Gives 0 while the child runs and its number once it has ended, which also reaps it. An error
    // counts as ended, with status -1.
    const pid_t ended = ::waitpid(FPid, &status, WNOHANG);
    if (ended == 0)
        return true;
    FStatus = ended == FPid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FPid = -1;
    return false;
}

void TChildProcess::Signal(int number)
{
    if (Running())
        ::kill(FPid, number);
}

int TChildProcess::Finished(std::chrono::milliseconds limit)
{
    // Running is asked before the clock, so even a limit of zero takes one look. When the time is
    // up the child is left running.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return FStatus;
}

std::string TChildProcess::Output() const
{
    std::ifstream file(FOutput);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void RunProgram(const std::vector<std::string>& arguments)
{
    // Declared before the child and so destroyed after it: a program still running at the limit is
    // killed first.
    const TempFolder folder;
    TChildProcess child(arguments, folder.Path() / "output");
    const int code = child.Finished(std::chrono::minutes(1));
    if (code != 0)
        throw std::runtime_error("`" + Joined(arguments) + "` failed (" + std::to_string(code) + "):\n" + child.Output());
}
