#pragma once

#include <QString>
#include <chrono>

// The per-user registration of high-score table files (*.bkx) with the
// desktop: a shared-mime-info package, a desktop entry whose action "Upload
// Highscores" runs `<program> UL <file>`, and the two icons, all under
// $XDG_DATA_HOME. Each file is rewritten only when its content differs, so a
// moved program corrects its paths at its next start and an unchanged one
// writes nothing. A desktop entry that runs another program file still there
// (a second copy of the game) is left to it.
namespace FileAssociation {

// The full path of the running program file.
QString ProgramPath();

// The program path as one argument of a desktop entry's Exec key.
QString ExecArgument(const QString& programPath);

// How long a desktop tool may run before it is killed.
inline constexpr std::chrono::seconds ToolTimeLimit{30};

// Brings the files up to date for the program at programPath and, when one
// changed, starts the tools that refresh the desktop databases where
// installed. They run in the event loop, so that the start of the game never
// waits on them. The first failure, of a file or a tool, is reported once on
// standard error after the last tool; the game goes on. True when a file was
// rewritten.
bool Write(const QString& programPath, std::chrono::seconds toolTimeLimit = ToolTimeLimit);

// True while the tools started by a Write have not all finished.
bool ToolsRunning();

}
