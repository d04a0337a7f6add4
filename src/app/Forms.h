#pragma once

#include "highscores/HiScore.h"
#include "platform/GameFolders.h"
#include "rules/TMiniBoard.h"
#include "skins/FirstSkinRead.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TForm4;
class TForm2;
class TNote;
class THiddenForm;
struct TServices;

// The program's windows, each kept until the end once made. The main window is
// the main form, made first, shown and painted: closing it ends the program.
// The other four are made when the game first needs each, with what they would
// have read at start, which is read right after the main window's first paint:
// the player's identity, and the mini-game's first field, dealt from the random
// source after the main window's. An upload start makes the high-score window
// then. The main window takes over the skin read ahead for it.
class TForms {
public:
    TForms(const TServices& services, const TGameFolders& folders, std::vector<std::string> arguments,
           TFirstSkinRead firstSkin);
    TForms(const TForms&) = delete;
    TForms& operator=(const TForms&) = delete;
    ~TForms();

    TForm4& Form4() { return *FForm4; }
    // The others, made at the first call.
    TForm2& Form2();
    TForm3& Form3();
    TNote& Note();
    THiddenForm& HiddenForm();

private:
    const TServices& FServices;
    const TGameFolders FFolders;
    const std::vector<std::string> FArguments;
    std::optional<TPlayerIdentity> FIdentity;
    std::optional<TMiniBoard> FMiniField;
    std::unique_ptr<TForm4> FForm4;
    std::unique_ptr<TForm2> FForm2;
    std::unique_ptr<TForm3> FForm3;
    std::unique_ptr<TNote> FNote;
    std::unique_ptr<THiddenForm> FHiddenForm;
};

// Makes the windows' set and wires the main window's wishes to the windows
// that serve them, each window made at its first. The high-score window looks
// for an upload start among the arguments (the program's name left out).
std::unique_ptr<TForms> CreateForms(const TServices& services, const TGameFolders& folders,
                                    const std::vector<std::string>& arguments, TFirstSkinRead firstSkin);
