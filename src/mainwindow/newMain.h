#pragma once

#include "board/TBoard.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "skins/TLevelAction.h"
#include "skins/TSkinButton.h"
#include "skins/TSkinState.h"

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
struct TSkinLoad;

// The borderless main window: the skin, the board and the game flow.
class TForm4 : public QWidget, private TSkinState {
    Q_OBJECT

public:
    using TSkinState::MaxExtraImages;

    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    QLabel* Score;
    QLabel* Level;

    void FormPaint();

    // Applies the skin of the folder. A failed load raises the library's
    // exception and leaves the skin that was loaded before.
    void LoadSkin(const std::string& folder, bool initial);
    static void LoadSkinButton(TSkinButton& button, const std::string& path, std::int32_t x, std::int32_t y,
                               TColor transparent, const std::string& baseFolder);
    static void LoadSkinImage(TSkinButton& picture, const std::string& path, std::int32_t x, std::int32_t y,
                              TColor transparent, const std::string& baseFolder);
    static void LoadSound(std::unique_ptr<WaveSound>& sound, const std::string& skinFolder,
                          const std::string& baseFolder, const std::string& fileName);

    const TSkinState& Skin() const { return *this; }
    TBoard& Board() { return FBoard; }
    Canvas& WindowCanvas() { return FCanvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TakeOverSkin(TSkinLoad&& load);
    void StartFirstGame();

    std::unique_ptr<Ui::TForm4> FUi;
    Canvas FCanvas;

    // The skin's members (FBaseSkinFolder, FSkinFolder, FBackground, ...) are
    // those of TSkinState; the rest belong to the game flow.
    std::array<std::int32_t, 3> FLevelScore{};
    bool FGameOver = false;
    TBoard FBoard;
    std::int32_t FLevel = 0;
    std::int32_t FDragX = 0;
    std::int32_t FDragY = 0;
    TSkinButton* FPressedButton = nullptr;
};

// Moves high-score files of the older ".dat" naming to ".bkx", for the colour
// counts 3 to 10, never over an existing ".bkx" file.
void MoveOldHighScoreFiles();
