#pragma once

#include <memory>

class TForm4;

// The program's windows, created once at start-up in this order and kept until
// the end. The main window is the main form: closing it ends the program.
struct TForms {
    TForms();
    TForms(TForms&&) noexcept;
    ~TForms();

    std::unique_ptr<TForm4> Form4;
};

TForms CreateForms();

// The windows that exist so far, for the windows that call each other.
// Each pointer is null until its window has been created.
struct TFormLinks {
    TForm4* Form4 = nullptr;
};
TFormLinks& Forms();
