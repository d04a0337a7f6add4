#pragma once

#include <memory>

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

TForms CreateForms(const TServices& services);

// The windows that exist so far, for the windows that call each other.
// Each pointer is null until its window has been created.
struct TFormLinks {
    TForm4* Form4 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TNote* Note = nullptr;
    THiddenForm* HiddenForm = nullptr;
};
TFormLinks& Forms();
