#pragma once

#include "rules/TBoard.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "rules/TLevelAction.h"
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
struct TServices;
struct TSkinLoad;

// The borderless main window: the skin, the board and the game flow.
class TForm4 : public QWidget, private TSkinState {
    Q_OBJECT

public:
    using TSkinState::MaxExtraImages;

    explicit TForm4(const TServices& services, QWidget* parent = nullptr);
    ~TForm4() override;

    QLabel* Score;
    QLabel* Level;

    // Handlers, as the window's resource binds them.
    void FormActivate();
    void FormKeyPress(char key);
    void FormMouseDown(int x, int y);
    void FormMouseUp(int x, int y);
    void FormMouseMove(int x, int y);
    void FormPaint();

    void DrawNumberLabel(const QLabel* label);
    void ShowNote(const std::string& message, bool gameOver);

    // Level actions of the skin.
    void ApplyLevelActions(std::int32_t level);
    void MoveImage(const std::string& argument);
    void ReplaceImage(const std::string& argument);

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
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void TakeOverSkin(TSkinLoad&& load);
    void StartFirstGame();
    bool OnField(int x, int y) const;
    void FieldPress(int x, int y);
    void NextLevel();
    void GameOver();
    void RecordLevelScore();
    void NewGame();
    void StartDrag(int x, int y);
    void RunButtonAction(const TSkinButton* button);
    void ShowAbout();
    void ShowHighScores();
    void Quit();

    const TServices& FServices;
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
    // The mouse-move handler, attached only while the window is dragged.
    void (TForm4::*FOnMouseMove)(int x, int y) = nullptr;
};

// Moves high-score files of the older ".dat" naming to ".bkx", for the colour
// counts 3 to 10, never over an existing ".bkx" file.
void MoveOldHighScoreFiles();
