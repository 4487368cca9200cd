// A small PNG writer shared by the tools: 8-bit RGB, not interlaced, the zlib
// stream in stored deflate blocks, so the bytes depend only on the pixels.
#pragma once

#include <cstdint>
#include <vector>

// rgb holds width x height pixels, three bytes each, row after row.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int width, int height);
