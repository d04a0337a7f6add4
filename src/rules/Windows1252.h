#pragma once

// Windows-1252, the game's text encoding, byte by byte. The five bytes it
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the code points of
// the same number.
char16_t Windows1252CodePoint(unsigned char byte);

// The byte of a code point; '?' for one the encoding cannot write. With
// undefinedAsBytes the code points the undefined bytes read as give those
// bytes back, so that any bytes survive a round trip.
char Windows1252Byte(char16_t codePoint, bool undefinedAsBytes);
