#include "platform/FileSystem.h"

#include "rules/TextCase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links as the kernel follows in one name.
constexpr int MaxLinks = 40;
// A rename elsewhere can make the kernel ask for the lookup again.
constexpr int MaxLookups = 8;

// Set once the kernel has answered that it has no openat2.
std::atomic<bool> KernelLacksOpenat2{false};

// The components of a name split at the separators, empty and "." ones left out.
std::deque<std::string> Components(const std::string& name, const char* separators)
{
    std::deque<std::string> components;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of(separators, start), name.size());
        std::string component = name.substr(start, end - start);
        if (!component.empty() && component != ".")
            components.push_back(std::move(component));
        start = end + 1;
    }
    return components;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// Interrupted or raced by a rename: worth another try.
bool AskAgain(int error)
{
    return error == EINTR || error == EAGAIN;
}

// RESOLVE_BENEATH refuses any step out of the folder, an absolute link among
// them. False in unsupported when this kernel, or a filter in front of it,
// has no openat2.
TFileHandle OpenByKernel(int folder, const std::string& name, bool& unsupported)
{
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int lookup = 0; lookup < MaxLookups; ++lookup) {
        const long descriptor = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        if (descriptor >= 0)
            return TFileHandle(static_cast<int>(descriptor));
        // A container's system-call filter may answer EPERM for a call it does not know.
        unsupported = errno == ENOSYS || errno == EPERM;
        if (!AskAgain(errno))
            break;
    }
    return {};
}

std::optional<std::string> LinkTarget(const TFileHandle& link)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlinkat(link.Get(), "", target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// One component at a time, none of them followed by the kernel: a link's
// target takes its place among the components still to walk, and a ".." steps
// back only into a folder walked through, so the walk never leaves the folder.
TFileHandle OpenByWalk(int folder, const std::string& name)
{
    std::vector<TFileHandle> walked;
    std::deque<std::string> pending = Components(name, "/");
    int links = 0;
    const auto current = [&] { return walked.empty() ? folder : walked.back().Get(); };
    while (!pending.empty()) {
        const std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == "..") {
            if (walked.empty())
                return {};
            walked.pop_back();
            continue;
        }
        TFileHandle entry(openat(current(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!entry || fstat(entry.Get(), &status) != 0)
            return {};
        if (S_ISLNK(status.st_mode)) {
            const std::optional<std::string> target = LinkTarget(entry);
            if (!target || target->empty() || target->front() == '/' || ++links > MaxLinks)
                return {};
            const std::deque<std::string> replacing = Components(*target, "/");
            pending.insert(pending.begin(), replacing.begin(), replacing.end());
            continue;
        }
        if (pending.empty())
            return entry;
        if (!S_ISDIR(status.st_mode))
            return {};
        walked.push_back(std::move(entry));
    }
    return TFileHandle(openat(current(), ".", O_PATH | O_CLOEXEC));
}

// The names of a folder's entries in the order the disk gives them; an entry
// that cannot be read ends the listing.
std::vector<std::string> EntryNames(int folder)
{
    std::vector<std::string> names;
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* directory = listing >= 0 ? fdopendir(listing) : nullptr;
    if (directory == nullptr) {
        if (listing >= 0)
            close(listing);
        return names;
    }
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(directory);
    return names;
}

}

TFileHandle::TFileHandle(TFileHandle&& other) noexcept : FDescriptor(std::exchange(other.FDescriptor, -1)) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    std::swap(FDescriptor, other.FDescriptor);
    return *this;
}

TFileHandle::~TFileHandle()
{
    if (FDescriptor >= 0)
        close(FDescriptor);
}

// The handle only names the file; it is opened for reading through the
// process's own view of it, which reaches that very file and no other.
std::optional<std::vector<char>> TFile::ReadAll() const
{
    const std::string view = "/proc/self/fd/" + std::to_string(FHandle.Get());
    const TFileHandle file(open(view.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    std::vector<char> bytes(FSize);
    std::size_t read = 0;
    while (read < bytes.size()) {
        const ssize_t count = ::read(file.Get(), bytes.data() + read, bytes.size() - read);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        read += static_cast<std::size_t>(count);
    }
    bytes.resize(read);
    return bytes;
}

std::optional<TFolder> TFolder::Open(const std::filesystem::path& path, TBeneath beneath)
{
    TFileHandle handle(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle)
        return std::nullopt;
    return TFolder(std::move(handle), beneath);
}

std::optional<std::string> TFolder::Find(const std::string& name) const
{
    std::string found;
    for (const std::string& component : Components(name, "\\/")) {
        const std::string asWritten = Joined(found, component);
        struct stat status {};
        if (component == ".." || fstatat(FHandle.Get(), asWritten.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            found = asWritten;
            continue;
        }
        const std::optional<std::string> match = MatchInFolder(found, component);
        if (!match)
            return std::nullopt;
        found = Joined(found, *match);
    }
    return found.empty() ? std::string(".") : found;
}

// The first entry of the folder beneath, in the disk's order, whose name
// differs from the component in letter case only.
std::optional<std::string> TFolder::MatchInFolder(const std::string& folder, const std::string& component) const
{
    const TFileHandle inside = folder.empty() ? TFileHandle() : OpenBeneath(folder);
    if (!folder.empty() && !inside)
        return std::nullopt;
    for (const std::string& entry : EntryNames(folder.empty() ? FHandle.Get() : inside.Get()))
        if (SameText(entry, component))
            return entry;
    return std::nullopt;
}

TFileHandle TFolder::OpenBeneath(const std::string& diskName) const
{
    bool unsupported = false;
    if (FBeneath == TBeneath::Kernel && !KernelLacksOpenat2) {
        TFileHandle handle = OpenByKernel(FHandle.Get(), diskName, unsupported);
        if (!unsupported)
            return handle;
        KernelLacksOpenat2 = true;
    }
    return OpenByWalk(FHandle.Get(), diskName);
}

std::optional<TFile> TFolder::OpenFile(const std::string& diskName, std::uintmax_t maxBytes) const
{
    TFileHandle handle = OpenBeneath(diskName);
    struct stat status {};
    if (!handle || fstat(handle.Get(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return std::nullopt;
    return TFile(std::move(handle), static_cast<std::uintmax_t>(status.st_size));
}

std::optional<TFolder> TFolder::OpenFolder(const std::string& diskName) const
{
    TFileHandle handle(openat(FHandle.Get(), diskName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle)
        return std::nullopt;
    return TFolder(std::move(handle), FBeneath);
}

bool TFolder::Move(const std::string& diskName, const std::string& newName) const
{
    return renameat(FHandle.Get(), diskName.c_str(), FHandle.Get(), newName.c_str()) == 0;
}

std::vector<std::string> TFolder::Names() const
{
    std::vector<std::string> names = EntryNames(FHandle.Get());
    std::erase_if(names, [](const std::string& name) { return name.front() == '.'; });
    std::sort(names.begin(), names.end());
    return names;
}
