/*
 * Loads and saves the table file of a colour count as one block of memory. WriteTables fills a
 * temporary file first and renames it over the target only when it is complete; each failure
 * removes the temporary file, if it was opened, and ends in the exception of TableSaveFailed.
 */
#include "rules/HighScoreTables.h"

#include "rules/Exception.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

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

void ReadTables(THighScoreTables& tables, int colourCount)
{
    // Cleared first, so that a missing file reads as empty tables and a short one leaves zeros
    // behind its end.
    std::memset(&tables, 0, sizeof tables);
    std::ifstream file(TableFileName(colourCount), std::ios::binary);
    if (file)
        file.read(reinterpret_cast<char*>(&tables), sizeof tables);
}

void WriteTables(const THighScoreTables& tables, int colourCount)
{
    const std::filesystem::path target = TableFileName(colourCount);
    // Games save under the table's lock, one at a time, so one name serves them all.
    const std::filesystem::path temporary = TableFileName(colourCount) + ".tmp";
    // Reset so that LastSystemError cannot report an error left by an earlier call.
    errno = 0;
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        TableSaveFailed(colourCount, LastSystemError());
    file.write(reinterpret_cast<const char*>(&tables), sizeof tables);
    // Closing flushes the buffer, so a full disk may show only here; the stream is tested
    // afterwards.
    file.close();
    std::error_code error;
    if (!file) {
        const std::string reason = LastSystemError();
        std::filesystem::remove(temporary, error);
        TableSaveFailed(colourCount, reason);
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        // Taken before the removal, which overwrites error.
        const std::string reason = error.message();
        std::filesystem::remove(temporary, error);
        TableSaveFailed(colourCount, reason);
    }
}
