#pragma once

#include <QString>

// The per-user registration of high-score table files (*.bkx) with the
// desktop: a shared-mime-info package, a desktop entry whose action "Upload
// Highscores" runs `<program> UL <file>`, and the two icons, all under
// $XDG_DATA_HOME. Each file is rewritten only when its content differs, so a
// moved program corrects its paths at its next start and an unchanged one
// writes nothing.
namespace FileAssociation {

// The full path of the running program file.
QString ProgramPath();

// The program path as one argument of a desktop entry's Exec key.
QString ExecArgument(const QString& programPath);

// Brings the files up to date for the program at programPath and, when one
// changed, refreshes the desktop databases with their tools where installed.
// A failure is reported once on standard error; the game goes on. True when
// a file was rewritten.
bool Write(const QString& programPath);

}
