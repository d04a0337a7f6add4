#pragma once

#include "platform/GameFolders.h"
#include "skins/FirstSkinRead.h"

#include <memory>
#include <string>
#include <vector>

class TForm4;
class TForm2;
class TForm3;
class TNote;
class THiddenForm;
struct TServices;

// The program's windows, created once at start-up in this order and kept until
// the end. The main window is the main form: closing it ends the program.
struct TForms {
    TForms();
    TForms(TForms&&) noexcept;
    ~TForms();

    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TNote> Note;
    std::unique_ptr<THiddenForm> HiddenForm;
};

// Creates the five windows in their order, each with the services and those
// of the game's folders it needs, and wires them: the main window asks the
// others through its signals only. The main
// window is shown and painted first; the other four are made right after, before
// any input is handled. The high-score
// window looks for an upload start among the arguments (the program's name left out).
// The main window takes over the skin read ahead for it.
TForms CreateForms(const TServices& services, const TGameFolders& folders, const std::vector<std::string>& arguments,
                   TFirstSkinRead firstSkin);
