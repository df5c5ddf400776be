/*
 * Builds a whole PNG in memory and then writes it to disk in one go. WritePng flattens the pixels
 * into rows of bytes, Stored wraps them as a zlib stream, and Chunk frames each part with its
 * length and checksum.
 */
#include "vcl/common/png_writer.h"

#include <array>
#include <cstdio>

namespace {

using Bytes = std::vector<unsigned char>;

// The table is built once, on the first call. Bytes before `from` are left out of the checksum.
std::uint32_t Crc32(const Bytes& data, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(Bytes& out, const char* type, const Bytes& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // Marked after the length is written: the CRC covers the type and the data but not the length.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out, start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes Stored(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  // The two Adler-32 sums, over the raw bytes and not the block headers. They end the stream as b,
  // then a.
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t offset = 0;
  // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, with only
  // the second flagged as last. The test comes at the end so that empty input still gets its one
  // final block.
  do {
    std::size_t length = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
    bool last = offset + length == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(length));
    z.push_back(static_cast<unsigned char>(length >> 8));
    // The length is repeated with its bits inverted, as the format requires of a stored block.
    z.push_back(static_cast<unsigned char>(~length));
    z.push_back(static_cast<unsigned char>(~length >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(offset), raw.begin() + static_cast<long>(offset + length));
    offset += length;
  } while (offset < raw.size());
  Put32(z, (b << 16) | a);
  return z;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  // Widened before multiplying, so that a large width and height cannot overflow int.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return false;
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
    }
  }
  Bytes header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", {});

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts too,
  // as buffered bytes may fail only then.
  return std::fclose(file) == 0 && written;
}
