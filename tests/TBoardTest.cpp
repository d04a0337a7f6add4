/*
 * Checks that a newly made board starts with a score of 0.
 */
#include "board/TBoard.h"

#include <gtest/gtest.h>

TEST(TBoard, Placeholder) { TBoard b; EXPECT_EQ(b.Score(), 0); }
