#pragma once

#include "rules/TMiniBoard.h"

#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui {
class THiddenForm;
}
class QLabel;
class TPaintBox;
struct TServices;

// The hidden mini-game's window, reached only through the About box's code.
class THiddenForm : public QWidget {
    Q_OBJECT

public:
    explicit THiddenForm(const TServices& services, QWidget* parent = nullptr);
    ~THiddenForm() override;

    TPaintBox* PaintBox1;
    QLabel* Score;
    QLabel* Level;

    void PaintBox1MouseDown(int x, int y);
    void FormPaint();

    TMiniBoard& Board() { return FBoard; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void NextLevel();
    void GameOver();

    const TServices& FServices;
    std::unique_ptr<Ui::THiddenForm> FUi;
    TMiniBoard FBoard;
    std::int32_t FLevel = 1;
};
