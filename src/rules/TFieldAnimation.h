#pragma once

#include "rules/TAnimation.h"
#include "rules/TField.h"
#include "rules/TFieldView.h"
#include "rules/TReveal.h"

#include <vector>

// The field's animations as steps of its view on the canvas; both stay valid
// while the animation plays.

// A press settling: each state of the field in turn, drawn where it changed.
TAnimation SettlingAnimation(TFieldView& view, ICanvas& canvas, const TField::TFrames& frames);

// A level start: the field erased, then the reveal's steps; the view
// remembers the field with the last one.
TAnimation RevealAnimation(TFieldView& view, ICanvas& canvas, const TField::TGrid& cells,
                           std::vector<TRevealFrame> frames);
