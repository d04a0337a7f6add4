#pragma once

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "rules/TBoard.h"

#include <QWidget>
#include <functional>

class QPaintEvent;

// A visible main-window-sized window of the offscreen platform drawn as the
// game's main window is: straight into its backing store, redraw drawing
// what Qt asks for anew.
class TBoardWindow : public QWidget {
public:
    explicit TBoardWindow(std::function<void()> redraw);
    Canvas canvas;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The board on that window with 24 x 24 brick pictures (a see-through corner
// each, so that the masked drawing is measured) and a field picture under the
// field, dealt with the colour count from seed 1.
struct TBoardScene {
    explicit TBoardScene(int colourCount);

    Bitmap field;
    ImageList bricks;
    TRandomSource random{1};
    TBoard board{random};
    // Last: its first paint draws the board.
    TBoardWindow window{[this] { board.Redraw(window.canvas); }};
};
