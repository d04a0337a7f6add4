/*
 * Keeps the high score tables as a raw byte image of the record, one file a colour count. Reading
 * opens the plain path and lets the system follow links; writing resolves the chain itself first,
 * because a rename onto a link would replace the link. Failed saves leave through TableSaveFailed,
 * which throws.
 */
#include "rules/TableStore.h"

#include "rules/Exception.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path.
constexpr int LinkLimit = 40;

std::string LastSystemError()
{
    return errno != 0 ? std::strerror(errno) : "write error";
}

}

std::string TableFileName(int colourCount)
{
    return "hi" + std::to_string(colourCount) + ".bkx";
}

void TableSaveFailed(int colourCount, const std::string& reason)
{
    throw Exception("Failed to save highscores to " + TableFileName(colourCount) + ".\nReason: " + reason);
}

TTableStore::TTableStore(fs::path folder) : FFolder(std::move(folder)) {}

fs::path TTableStore::File(int colourCount) const
{
    return FFolder / TableFileName(colourCount);
}

// A relative link leads on from its own folder; a link to nothing yet is
// written where it leads.
fs::path TTableStore::Target(int colourCount) const
{
    fs::path file = File(colourCount);
    for (int link = 0; link < LinkLimit; ++link) {
        std::error_code error;
        if (!fs::is_symlink(file, error))
            return file;
        const fs::path next = fs::read_symlink(file, error);
        if (error)
            TableSaveFailed(colourCount, error.message());
        // An absolute link replaces the whole path here, since joining with an absolute right side
        // drops the left.
        file = file.parent_path() / next;
    }
    TableSaveFailed(colourCount, std::strerror(ELOOP));
}

void TTableStore::Read(THighScoreTables& tables, int colourCount) const
{
    std::memset(&tables, 0, sizeof tables);
    std::ifstream file(File(colourCount), std::ios::binary);
    if (file)
        file.read(reinterpret_cast<char*>(&tables), sizeof tables);
}

void TTableStore::Write(const THighScoreTables& tables, int colourCount) const
{
    const fs::path target = Target(colourCount);
    // Games save under the table's lock, one at a time, so one name serves them all.
    fs::path temporary = target;
    temporary += ".tmp";
    // Cleared so that an error left by an earlier call is not reported as this save's reason; if
    // it stays 0, the text is "write error".
    errno = 0;
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        TableSaveFailed(colourCount, LastSystemError());
    file.write(reinterpret_cast<const char*>(&tables), sizeof tables);
    // Closing flushes the buffered bytes, so a full disk may show only now; the stream is tested
    // after it.
    file.close();
    std::error_code error;
    if (!file) {
        // Taken before the remove, which may change errno.
        const std::string reason = LastSystemError();
        fs::remove(temporary, error);
        TableSaveFailed(colourCount, reason);
    }
    fs::rename(temporary, target, error);
    if (error) {
        // The remove below reuses error, so its message is copied first.
        const std::string reason = error.message();
        fs::remove(temporary, error);
        TableSaveFailed(colourCount, reason);
    }
}
