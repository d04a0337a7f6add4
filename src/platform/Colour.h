#pragma once

#include "rules/Graphics.h"

#include <QColor>

// A colour value of the class library as the colour it shows; system colours
// take the classic default palette.
QColor ToQColor(TColor colour);
