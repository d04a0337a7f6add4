#pragma once

#include "rules/Graphics.h"
#include "rules/TAnimation.h"
#include "rules/TBoard.h"
#include "rules/TGameResult.h"
#include "rules/TRandomSource.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>

enum TGameSound { gsRemove, gsNewGame, gsNextLevel, gsGameOver, gsCycle };
enum TNumberLabel { nlScore, nlLevel };

// What the game asks of the main window: the window plays, shows and draws.
class IGameView {
public:
    virtual ~IGameView() = default;
    // The colour count of the skin in use, which every new field is dealt with.
    virtual int ColourCount() const = 0;
    virtual void PlaySound(TGameSound sound) = 0;
    // A label's caption changes; it is drawn only when DrawNumberLabel asks.
    virtual void SetCaption(TNumberLabel label, const std::string& caption) = 0;
    virtual void DrawNumberLabel(TNumberLabel label) = 0;
    virtual void ShowNote(const std::string& message, bool gameOver) = 0;
    virtual void ApplyLevelActions(std::int32_t level) = 0;
    virtual void CheckHighScore(const TGameResult& result, std::int32_t level, int colourCount) = 0;
};

// The game between the window and the board: the level, the level scores and
// game over, and what a press on the field, a new level, game over and a new
// game lead to, step by step in the order the player sees them. The board's
// animations go to the player; what follows one runs when it has played.
class TGame {
public:
    TGame(IGameView& view, ICanvas& canvas, IAnimationPlayer& player, TRandomSource& random)
        : FView(view), FCanvas(canvas), FPlayer(player), FBoard(random)
    {
    }

    // The field dealt at start-up: level 1, no score shown, nothing drawn yet.
    void StartFirstGame();
    // A press inside the field; ignored after game over.
    void FieldPress(int x, int y);
    void NewGame();
    // The space key: works whatever the game state.
    void CycleColours();

    // A skin may change the colour count while the game has no points or no move left.
    bool MayChangeColours() const { return FBoard.Score() == 0 || !FBoard.HasMoves(); }
    bool IsGameOver() const { return FGameOver; }
    std::int32_t Level() const { return FLevel; }
    TBoard& Board() { return FBoard; }
    const TBoard& Board() const { return FBoard; }

private:
    void PressSettled();
    void NextLevel();
    void LevelRevealed();
    void GameOver();
    void RecordLevelScore();
    std::exception_ptr ApplyLevelActions(std::int32_t level);
    static void RethrowFailure(const std::exception_ptr& failure);

    IGameView& FView;
    ICanvas& FCanvas;
    IAnimationPlayer& FPlayer;
    TBoard FBoard;
    std::int32_t FLevel = 0;
    // The running game score at the end of levels 1 to 3.
    std::array<std::int32_t, 3> FLevelScore{};
    bool FGameOver = false;
};
