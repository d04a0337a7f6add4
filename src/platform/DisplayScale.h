#pragma once

#include <QIcon>

// Skins are pixel art: the game's windows are scaled by whole factors only,
// the screen's and the one a user sets alike (1.5 gives 2, 1.25 gives 1), so
// that every skin pixel becomes an exact square of screen pixels. Called
// before the application object exists.
void UseWholeScaleFactors();

class QLabel;
class QString;

// The windows' own pictures, NAME.png in the resources, with their 2x forms
// (NAME@2x.png, where there is one) on a screen scaled by 2, so that they stay sharp.
void ShowSharpPicture(QLabel* label, const QString& resource);
QIcon ResourceIcon(const QString& resource);
