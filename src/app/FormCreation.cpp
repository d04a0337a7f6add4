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

TForms CreateForms(const TServices& services)
{
    TForms forms;
    forms.Form4 = std::make_unique<TForm4>(services);
    Forms().Form4 = forms.Form4.get();
    forms.Form4->show();
    forms.Form2 = std::make_unique<TForm2>(services);
    Forms().Form2 = forms.Form2.get();
    forms.Form3 = std::make_unique<TForm3>(services);
    Forms().Form3 = forms.Form3.get();
    forms.Note = std::make_unique<TNote>();
    Forms().Note = forms.Note.get();
    forms.HiddenForm = std::make_unique<THiddenForm>(services);
    Forms().HiddenForm = forms.HiddenForm.get();
    return forms;
}
