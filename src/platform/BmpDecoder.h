#pragma once

#include <QByteArray>
#include <QImage>

// A Windows bitmap file's bytes as an RGB32 image: 1, 4, 8, 16, 24 or 32 bits,
// plain, run-length encoded or with bit fields, under the old core header or
// a newer one. Decoded here rather than by the toolkit's reader, which loads
// every image plugin to look at the bytes first. A null image for bytes that
// are no valid bitmap, or whose uncompressed pixels are cut short.
QImage DecodeBmp(const QByteArray& bytes);
