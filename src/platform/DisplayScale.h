#pragma once

// Skins are pixel art: the game's windows are scaled by whole factors only,
// the screen's and the one a user sets alike (1.5 gives 2, 1.25 gives 1), so
// that every skin pixel becomes an exact square of screen pixels. Called
// before the application object exists.
void UseWholeScaleFactors();

class QLabel;
class QString;

// Shows the window's own picture from the resources in the label, in its 2x
// form (NAME@2x.png) on a screen scaled by 2, so that it stays sharp.
void ShowSharpPicture(QLabel* label, const QString& resource);
