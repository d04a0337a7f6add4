#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

// A Windows bitmap file's bytes as an RGB32 image: 1, 4, 8, 16, 24 or 32 bits,
// plain, run-length encoded or with bit fields, under the old core header or
// a newer one. Decoded here rather than by the toolkit's reader, which loads
// every image plugin to look at the bytes first. A null image for bytes that
// are no valid bitmap, or whose uncompressed pixels are cut short.
// A picture wider or higher than maxSide is refused before anything is
// allocated: a small run-length file may claim any size.
QImage DecodeBmp(const QByteArray& bytes, int maxSide);

// The size the header claims, read without decoding: none for bytes that
// DecodeBmp refuses from their header alone.
std::optional<QSize> BmpSize(const QByteArray& bytes, int maxSide);

// The pixels this process has decoded, four bytes each: what a test or a
// benchmark counts of a load.
std::uint64_t DecodedPixelBytes();
