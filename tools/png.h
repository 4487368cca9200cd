// A small PNG writer shared by the tools: 8-bit RGB, not interlaced, and the
// bytes depend only on the pixels. The zlib stream is in stored deflate
// blocks, or, packed, one block of fixed Huffman codes whose repeats are
// found only one pixel back or one row up: enough for screens of flat colour.
#pragma once

#include <cstdint>
#include <vector>

enum class PngPacking { STORED, PACKED };

// rgb holds width x height pixels, three bytes each, row after row.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int width, int height,
                                    PngPacking packing = PngPacking::STORED);
