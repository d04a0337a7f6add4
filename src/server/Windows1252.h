#pragma once

#include <string>
#include <string_view>

// The game's texts are Windows-1252 bytes; the server stores and shows UTF-8.
// The five bytes the code page leaves undefined stand for the control
// characters of the same number, so every byte string goes there and back.
std::string FromWindows1252(std::string_view bytes);

// The bytes of a UTF-8 text that came from FromWindows1252; a character outside
// the code page (or a broken sequence) becomes "?".
std::string ToWindows1252(std::string_view text);
