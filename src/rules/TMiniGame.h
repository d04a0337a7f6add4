#pragma once

#include "rules/TAnimation.h"
#include "rules/TMiniBoard.h"
#include "rules/TRandomSource.h"

#include <cstdint>
#include <string>

// What the mini-game asks of its window: the paint box it plays on, the two
// labels, and a modal message.
class IMiniGameView {
public:
    virtual ~IMiniGameView() = default;
    virtual IPaintBox& PaintBox() = 0;
    virtual void ShowScore(const std::string& caption) = 0;
    virtual void ShowLevel(const std::string& caption) = 0;
    // Returns when the player has closed it.
    virtual void ShowMessage(const std::string& text) = 0;
};

// The hidden mini-game between its window and its board: the level, and what
// a click leads to, a cleared field and game over, in the order the player
// sees them. The board's falls and slides go to the player; what follows
// runs when they have played.
class TMiniGame {
public:
    static constexpr int ColourCount = 3;

    TMiniGame(IMiniGameView& view, IAnimationPlayer& player, TRandomSource& random)
        : FView(view), FPlayer(player), FBoard(random)
    {
    }
    // A game on a first field dealt before its window was built.
    TMiniGame(IMiniGameView& view, IAnimationPlayer& player, const TMiniBoard& firstField)
        : FView(view), FPlayer(player), FBoard(firstField)
    {
    }

    // The first field as Start deals it.
    static TMiniBoard FirstField(TRandomSource& random);

    // The first field: level 1, no score.
    void Start();
    // A click on the paint box, with any button.
    void Press(int x, int y);
    // The whole field drawn anew; while the board's animation plays, by its next frame.
    void Paint();

    std::int32_t Level() const { return FLevel; }
    TMiniBoard& Board() { return FBoard; }

private:
    void PressSettled();
    void NextLevel();
    void GameOver();

    IMiniGameView& FView;
    IAnimationPlayer& FPlayer;
    TMiniBoard FBoard;
    std::int32_t FLevel = 1;
    bool FAnimating = false;
};
