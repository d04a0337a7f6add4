#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A program started with fork and exec, its standard output and error going
// to a file. It is killed when the instance goes, and also when the thread that
// started it ends (so a crashed test leaves no process behind).
class TChildProcess {
public:
    // The program is found on PATH; raises std::runtime_error when it cannot start.
    TChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& output);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Running();
    void Signal(int number);
    // The exit code once it ended within the time; -1 when it did not, or
    // ended by a signal.
    int Finished(std::chrono::milliseconds limit);
    // All it wrote so far.
    std::string Output() const;

private:
    std::filesystem::path FOutput;
    pid_t FPid = -1;
    int FStatus = -1;
};

// Runs the program to its end (within a minute); raises std::runtime_error
// with what it wrote when it fails.
void RunProgram(const std::vector<std::string>& arguments);
