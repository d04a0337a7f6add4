#pragma once

#include "platform/AnimationClock.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/GameFolders.h"
#include "rules/TFieldCursor.h"
#include "rules/TGame.h"
#include "rules/TGameResult.h"
#include "skins/FirstSkinRead.h"
#include "skins/TSkinButton.h"
#include "skins/TSkinState.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TForm4;
}
class ISkinChoice;
class QLabel;
struct TServices;

// The borderless main window: the skin, the board and what the player does.
// It reaches the other windows only through its signals and the skin chooser
// handed to it; built alone it plays with nothing connected.
class TForm4 : public QWidget, private IGameView {
    Q_OBJECT

public:
    // Reads the skin the settings select; skins and tables are those of the folders.
    TForm4(const TServices& services, const TGameFolders& folders, QWidget* parent = nullptr);
    // Takes over the skin read ahead for it.
    TForm4(const TServices& services, const TGameFolders& folders, TFirstSkinRead firstSkin,
           QWidget* parent = nullptr);
    ~TForm4() override;

    QLabel* Score;
    QLabel* Level;

    // Handlers, as the window's resource binds them.
    void FormActivate();
    void FormKeyPress(char key);
    // The keys that play without the mouse: the arrows, Home and End move the
    // field's cursor, Return and Enter press the cell under it.
    void FormKeyDown(int key);
    static bool IsFieldKey(int key);
    void FormMouseDown(int x, int y);
    void FormMouseUp(int x, int y);
    void FormMouseMove(int x, int y);
    void FormPaint();

    void DrawNumberLabel(const QLabel* label);
    void ShowNote(const std::string& message, bool gameOver) override;
    // The skin's level actions; the window is repainted when the level has any.
    void ApplyLevelActions(std::int32_t level) override;

    // Applies the skin of the folder. A failed load raises the library's
    // exception and leaves the skin that was loaded before.
    void LoadSkin(const std::string& folder, bool initial);

    // The About box's skin list, asked when the window becomes active.
    void SetSkinChooser(ISkinChoice* chooser) { FSkinChooser = chooser; }

    const TSkinState& Skin() const { return FSkin; }
    TBoard& Board() { return FGame.Board(); }
    Canvas& WindowCanvas() { return FCanvas; }

signals:
    // The About button hands the skin in use to the About box before it shows.
    void SkinInUseHandedOver(const std::string& folder);
    void AboutBoxWanted();
    void HighScoresWanted(int colourCount);
    void GameEnded(const TGameResult& result, std::int32_t level, int colourCount);
    void NoteWanted(const Bitmap& picture);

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
    // What the game asks of the window.
    int ColourCount() const override { return FSkin.FColourCount; }
    void PlaySound(TGameSound sound) override;
    void SetCaption(TNumberLabel label, const std::string& caption) override;
    void DrawNumberLabel(TNumberLabel label) override;
    void CheckHighScore(const TGameResult& result, std::int32_t level, int colourCount) override;

    void LoadFirstSkin(TFirstSkinRead& firstSkin);
    void RedrawWindow();
    void DrawSkinPictures();
    void TakeOverSkin(TSkinLoad&& load);
    bool OnField(int x, int y) const;
    void StartDrag(int x, int y);
    void RunButtonAction(const TSkinButton* button);
    void Quit();
    void RunHandler(const std::function<void()>& handler);
    void PressAtCursor();
    void ShowCursor();
    void EraseCursor();

    const TServices& FServices;
    const TGameFolders FFolders;
    std::unique_ptr<Ui::TForm4> FUi;
    Canvas FCanvas;
    TAnimationClock FClock;
    TSkinState FSkin;
    TGame FGame;
    ISkinChoice* FSkinChooser = nullptr;
    TFieldCursor FCursor;
    // Whether the cursor's frame is on the canvas now.
    bool FCursorShown = false;
    std::int32_t FDragX = 0;
    std::int32_t FDragY = 0;
    const TSkinButton* FPressedButton = nullptr;
    // The mouse-move handler, attached only while the window is dragged.
    void (TForm4::*FOnMouseMove)(int x, int y) = nullptr;
};

// Moves high-score files of the older ".dat" naming to ".bkx" in the game
// folder, for the colour counts 3 to 10, never over an existing ".bkx" file.
void MoveOldHighScoreFiles(const std::filesystem::path& gameFolder);
