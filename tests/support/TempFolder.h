#pragma once

#include <filesystem>

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

// A fresh temporary folder that is the current directory while it lives.
class TempCurrentFolder : public TempFolder {
public:
    TempCurrentFolder();
    ~TempCurrentFolder();

private:
    std::filesystem::path FPrevious;
};
