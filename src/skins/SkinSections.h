#pragma once

#include "skins/TSkinLoad.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using TEntries = std::vector<std::string>;

// The sections of a description file read into a load, entries in file order.

// Runs one step of the load, an entry's or the section's own ("" entry): its
// failure goes to the load's checker when it has one, else it is raised.
void Attempt(TSkinLoad& load, const std::string& section, const std::string& entry, const std::function<void()>& step);

// Returns false when the skin's colour count is refused: the load ends there.
bool ReadSquares(TSkinLoad& load, const TEntries& entries, const std::function<bool(int)>& refusesColourCount);
void ReadImages(TSkinLoad& load, const TEntries& entries);
void ReadEntryFields(TSkinLoad& load, const TEntries& entries);
void ReadAudio(TSkinLoad& load, const TEntries& entries);

// The keys of [entryfields] in the order they are tried: an entry belongs to
// the first key its own begins with, so SCORE and LEVEL come after the keys
// they begin. Index 6 is the score field's place, 7 the level field's.
inline const std::initializer_list<const char*> EntryFieldKeys{
    "LEVELFONT", "LEVELSIZE", "LEVELCOLOR", "SCOREFONT", "SCORESIZE", "SCORECOLOR",
    "SCORE",     "LEVEL",     "FONT",       "SIZE",      "COLOR",     "BITMAP"};
// The keys of [audio]: the game's sounds.
inline const std::initializer_list<const char*> SoundKeys{"LEVEL", "GAMEOVER", "REMOVE",  "NEWGAME",
                                                          "CYCLE", "STARTGAME", "QUITGAME"};

// What an entry of [images] sets: the transparent colour (the key INVISIBLE),
// a decorative picture, or else one of the window's buttons, given as its
// index into ButtonFiles.
inline constexpr int TransparentEntry = -1;
inline constexpr int PictureEntry = -2;
int ImageEntryKind(const std::string& entry);
// The buttons' picture files: the About, minimise, close, high-score and new-game buttons.
inline constexpr const char* ButtonFiles[] = {"about.bmp", "minimize.bmp", "close.bmp", "hiscore.bmp", "newgame.bmp"};

// The window's button of that index into ButtonFiles.
const TSkinButton& Button(const TSkinState& skin, int index);

// The whole list when it names an installed face (a blank inside a face's name
// does not split it), else the first installed face of the list, else the
// starting face. Needs the application's font database.
QString InstalledFace(const std::string& faces);
