#pragma once

#include <string>
#include <string_view>

// The site's one stylesheet, in the default skin's colours: a deep blue sky,
// raised panels, the skin's buttons and its gold numbers; a table's rows
// become small cards on a phone. The bricks picture is linked at its address.
std::string Stylesheet(std::string_view bricksAddress);
