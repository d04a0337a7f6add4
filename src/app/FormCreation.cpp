#include "app/Forms.h"

#include "mainwindow/newMain.h"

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
    return forms;
}
