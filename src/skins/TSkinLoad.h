#pragma once

#include "rules/Graphics.h"
#include "rules/SkinValues.h"
#include "skins/TSkinState.h"

#include <QRect>
#include <functional>
#include <optional>
#include <string>

// How a skin shows the score or the level field as text.
struct TFieldLook {
    // The skin's list of faces; the window shows its first installed one.
    std::string Faces;
    int Size = 8;
    TColor Colour = clBlack;
    // Without an entry the field stays where it was.
    std::optional<QRect> Bounds;
};

// One skin load in the making: the new skin state and the values that live
// only while it is read.
struct TSkinLoad {
    TSkinState Skin;
    TSkinSource& Source() { return *Skin.FSource; }
    TColor Transparent = clBtnFace;
    TPosition Offset;
    TPosition GridPosition;
    // Without a "SQUARES" entry the colour count and bricks loaded before stay.
    bool HasBricks = false;
    TFieldLook ScoreLook;
    TFieldLook LevelLook;
    // A skin checker hears of every entry that fails (section, entry, message)
    // and the load goes on; without one the first failure ends the load.
    std::function<void(const std::string&, const std::string&, const std::string&)> EntryFailed;
};
