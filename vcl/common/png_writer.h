#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an RGB PNG (uncompressed deflate: screenshots of small windows).
// pixels: 0xRRGGBB, top row first. Returns false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
