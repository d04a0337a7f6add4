#pragma once

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

// Another game holding a table's lock file until released: a lock on an open
// file of its own, which flock treats as another process's.
class TOtherGame {
public:
    explicit TOtherGame(const std::filesystem::path& lockFile)
        : FFile(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        EXPECT_GE(FFile, 0) << lockFile;
        EXPECT_EQ(::flock(FFile, LOCK_EX | LOCK_NB), 0) << lockFile;
    }
    ~TOtherGame() { Release(); }
    TOtherGame(const TOtherGame&) = delete;
    TOtherGame& operator=(const TOtherGame&) = delete;

    void Release()
    {
        if (FFile >= 0)
            ::close(FFile);
        FFile = -1;
    }

private:
    int FFile;
};
