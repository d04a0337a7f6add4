#pragma once

#include <QColor>
#include <vector>

// The default skin's colours, which the web site's pictures share with it.

// Its bricks' colours, in the game's order.
const std::vector<QColor>& DefaultSkinBricks();

// The title's letters take the brick colours that stand out from the sky; the
// deep blue brick would vanish in it.
const std::vector<QColor>& DefaultSkinTitleColours();
