#include "minigame/HiddenForm.h"

#include "minigame/PaintBox.h"
#include "platform/Services.h"
#include "ui_HiddenForm.h"

#include <string>

THiddenForm::THiddenForm(const TServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), FServices(services), FUi(std::make_unique<Ui::THiddenForm>())
{
    FUi->setupUi(this);
    PaintBox1 = FUi->PaintBox1;
    Score = FUi->Score;
    Level = FUi->Level;
    PaintBox1->SetServices(services);
    connect(PaintBox1, &TPaintBox::Paint, this, &THiddenForm::FormPaint);
    connect(PaintBox1, &TPaintBox::MouseDown, this, &THiddenForm::PaintBox1MouseDown);
    FBoard.Clear();
    FBoard.Fill(3);
}

THiddenForm::~THiddenForm() = default;

// Any mouse button plays.
void THiddenForm::PaintBox1MouseDown(int x, int y)
{
    FBoard.ClickAt(*PaintBox1, x, y);
    FBoard.Draw(*PaintBox1);
    Score->setText(QString::number(FBoard.Score()));
    if (FBoard.HasMoves())
        return;
    if (FBoard.Removed() == TMiniBoard::FieldCells)
        NextLevel();
    else
        GameOver();
}

void THiddenForm::FormPaint()
{
    FBoard.InvalidateAll();
    FBoard.Draw(*PaintBox1);
}

void THiddenForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PaintBox1->setGeometry(rect());
}

// The new field is on screen before the message.
void THiddenForm::NextLevel()
{
    FBoard.Fill(3);
    FBoard.Draw(*PaintBox1);
    FServices.ShowMessage("Next Level!");
    ++FLevel;
    Level->setText(QString::number(FLevel));
}

// The old field stays on screen until the message is closed.
void THiddenForm::GameOver()
{
    FServices.ShowMessage("Game Over! Score: " + std::to_string(FBoard.Score()));
    FBoard.Fill(3);
    FBoard.Draw(*PaintBox1);
    FBoard.ResetScore();
    Score->setText(QStringLiteral("0"));
    FLevel = 1;
    Level->setText(QStringLiteral("1"));
}
