#include "app/Forms.h"

#include "highscores/HiScore.h"
#include "mainwindow/Mess.h"
#include "mainwindow/newMain.h"
#include "minigame/HiddenForm.h"
#include "about/About.h"

TFormLinks& Forms()
{
    static TFormLinks links;
    return links;
}

TForms::TForms() = default;
TForms::TForms(TForms&&) noexcept = default;
TForms::~TForms() = default;

TForms CreateForms()
{
    TForms forms;
    forms.Form4 = std::make_unique<TForm4>();
    Forms().Form4 = forms.Form4.get();
    forms.Form4->show();
    forms.Form2 = std::make_unique<TForm2>();
    Forms().Form2 = forms.Form2.get();
    forms.Form3 = std::make_unique<TForm3>();
    Forms().Form3 = forms.Form3.get();
    forms.Note = std::make_unique<TNote>();
    Forms().Note = forms.Note.get();
    forms.HiddenForm = std::make_unique<THiddenForm>();
    Forms().HiddenForm = forms.HiddenForm.get();
    return forms;
}
