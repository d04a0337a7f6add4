#pragma once

#include "platform/AnimationClock.h"
#include "rules/TMiniGame.h"

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class THiddenForm;
}
class QLabel;
class TPaintBox;
struct TServices;

// The hidden mini-game's window, reached only through the About box's code;
// its game is TMiniGame's.
class THiddenForm : public QWidget, private IMiniGameView {
    Q_OBJECT

public:
    // Deals its first field from the services' random source.
    explicit THiddenForm(const TServices& services, QWidget* parent = nullptr);
    // Plays on a first field dealt before the window was built.
    THiddenForm(const TServices& services, const TMiniBoard& firstField, QWidget* parent = nullptr);
    ~THiddenForm() override;

    TPaintBox* PaintBox1;
    QLabel* Score;
    QLabel* Level;

    void PaintBox1MouseDown(int x, int y);
    void FormPaint();

    TMiniBoard& Board() { return FGame.Board(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the game asks of the window.
    IPaintBox& PaintBox() override;
    void ShowScore(const std::string& caption) override;
    void ShowLevel(const std::string& caption) override;
    void ShowMessage(const std::string& text) override;

    const TServices& FServices;
    std::unique_ptr<Ui::THiddenForm> FUi;
    TAnimationClock FClock;
    TMiniGame FGame;
};
