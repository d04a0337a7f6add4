#pragma once

#include <functional>

// How long the event loop is kept from turning: a timer of no interval fires
// at every turn of the loop, and the longest time between two of its firings
// is the longest that one piece of work held the loop. Start runs as the
// loop's first piece of work, as a handler would; the loop runs until done.
// Returns milliseconds.
double LongestBlock(const std::function<void()>& start, const std::function<bool()>& done);
