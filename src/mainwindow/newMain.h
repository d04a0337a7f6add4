#pragma once

#include "board/TBoard.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "skins/TLevelAction.h"
#include "skins/TSkinButton.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TForm4;
}
class QLabel;

// The borderless main window: the skin, the board and the game flow.
class TForm4 : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaxExtraImages = 30;

    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    QLabel* Score;
    QLabel* Level;

    void FormPaint();

    TBoard& Board() { return FBoard; }
    Canvas& WindowCanvas() { return FCanvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void StartFirstGame();

    std::unique_ptr<Ui::TForm4> FUi;
    Canvas FCanvas;

    std::string FBaseSkinFolder;
    std::string FSkinFolder;
    std::array<std::int32_t, 3> FLevelScore{};
    bool FGameOver = false;
    TBoard FBoard;
    std::int32_t FLevel = 0;
    std::unique_ptr<Bitmap> FBackground;
    std::array<std::unique_ptr<TSkinButton>, MaxExtraImages> FExtraImages;
    std::int32_t FExtraImageCount = 0;
    std::int32_t FDragX = 0;
    std::int32_t FDragY = 0;
    std::unique_ptr<ImageList> FBrickImages;
    std::unique_ptr<ImageList> FDigitImages;
    std::int32_t FColourCount = 0;
    TSkinButton* FPressedButton = nullptr;
    TSkinButton FAboutButton;
    TSkinButton FMinimizeButton;
    TSkinButton FCloseButton;
    TSkinButton FHighScoreButton;
    TSkinButton FNewGameButton;
    TSkinButton* FGridImage = nullptr;
    std::unique_ptr<Bitmap> FGridBitmap;
    std::int32_t FBoardLeft = 0;
    std::int32_t FBoardTop = 0;
    std::vector<TLevelAction> FLevelActions;
};

// Moves high-score files of the older ".dat" naming to ".bkx", for the colour
// counts 3 to 10, never over an existing ".bkx" file.
void MoveOldHighScoreFiles();
