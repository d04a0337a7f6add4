/*
 * Connects the mini-game to its widgets in both directions. The paint box's signals go to FGame as
 * presses and paint requests, and FGame answers through the view methods, which hand it the paint
 * box, set the two labels and show messages.
 */
#include "minigame/HiddenForm.h"

#include "minigame/PaintBox.h"
#include "platform/AnsiText.h"
#include "platform/Services.h"
#include "ui_HiddenForm.h"

THiddenForm::THiddenForm(const TServices& services, QWidget* parent)
    : THiddenForm(services, TMiniGame::FirstField(*services.Random), parent)
{
}

// FGame receives this window before setupUi has run, so PaintBox, ShowScore and ShowLevel can be
// used only once the body has set the widget pointers.
THiddenForm::THiddenForm(const TServices& services, const TMiniBoard& firstField, QWidget* parent)
    : QWidget(parent, Qt::Window), FServices(services), FUi(std::make_unique<Ui::THiddenForm>()), FClock(services),
      FGame(*this, FClock, firstField)
{
    FUi->setupUi(this);
    PaintBox1 = FUi->PaintBox1;
    Score = FUi->Score;
    Level = FUi->Level;
    connect(PaintBox1, &TPaintBox::Paint, this, &THiddenForm::FormPaint);
    connect(PaintBox1, &TPaintBox::MouseDown, this, &THiddenForm::PaintBox1MouseDown);
}

THiddenForm::~THiddenForm() = default;

// Any mouse button plays.
void THiddenForm::PaintBox1MouseDown(int x, int y)
{
    FGame.Press(x, y);
}

void THiddenForm::FormPaint()
{
    FGame.Paint();
}

void THiddenForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The box fills the window; its own resize makes a new image, which the following paint fills.
    PaintBox1->setGeometry(rect());
}

IPaintBox& THiddenForm::PaintBox()
{
    return *PaintBox1;
}

void THiddenForm::ShowScore(const std::string& caption)
{
    Score->setText(FromAnsi(caption));
}

void THiddenForm::ShowLevel(const std::string& caption)
{
    Level->setText(FromAnsi(caption));
}

void THiddenForm::ShowMessage(const std::string& text)
{
    FServices.ShowMessage(text);
}
