/*
 * Looks up one named setting in a block of bytes by walking it from the front, without copying or
 * allocating. The two public functions differ only in the type they ask for: both go through Find,
 * which drives a Reader over the header and then over setting after setting. The Reader holds the
 * position and the byte order, so ByteOrder must come first and the reads must follow the block's
 * layout exactly. A read that would pass the end gives nothing, and that ends the search.
 */
#include "vcl/fltk/xsettings.h"

namespace fltk_backend {

namespace {

// Walks the block: a byte-order byte, three unused, the serial, the count,
// then each setting's type, name, serial and value, all padded to 4 bytes.
class Reader {
public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  bool ByteOrder() {
    if (size_ < 4 || data_[0] > 1) return false;
    msbFirst_ = data_[0] == 1;
    at_ = 4;
    return true;
  }
  // Keeps at_ <= size_, so size_ - at_ can't wrap below zero; comparing with what is left also
  // avoids the overflow that at_ + bytes could have.
  bool Skip(std::size_t bytes) {
    if (bytes > size_ - at_) return false;
    at_ += bytes;
    return true;
  }
  // A length of 5 skips 3 more bytes, one of 8 none; padding cut off at the block's end counts as
  // a failure.
  bool SkipPadded(std::size_t bytes) { return Skip(bytes) && Skip((4 - bytes % 4) % 4); }
  std::optional<std::uint8_t> Card8() {
    if (at_ >= size_) return std::nullopt;
    return data_[at_++];
  }
  // Bytes 01 02 give 258 with the most significant byte first, otherwise 513.
  std::optional<std::uint16_t> Card16() {
    if (2 > size_ - at_) return std::nullopt;
    const unsigned char* p = data_ + at_;
    at_ += 2;
    return static_cast<std::uint16_t>(msbFirst_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::optional<std::uint32_t> Card32() {
    if (4 > size_ - at_) return std::nullopt;
    const unsigned char* p = data_ + at_;
    at_ += 4;
    // Widened before the shift: as a promoted int, a byte of 128 or more shifted by 24 would not
    // fit.
    if (msbFirst_) return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
  std::optional<std::string_view> Text(std::size_t length) {
    if (length > size_ - at_) return std::nullopt;
    // Taken before the skip, which moves at_ past the text.
    std::string_view text(reinterpret_cast<const char*>(data_ + at_), length);
    if (!SkipPadded(length)) return std::nullopt;
    return text;
  }

private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool msbFirst_ = false;
};

enum SettingType : std::uint8_t { kInteger = 0, kString = 1, kColour = 2 };

// The first setting `name` of type `wanted`: an integer's value, or a
// string's (a view into the block).
struct Setting {
  std::uint32_t integer = 0;
  std::string_view text;
};

std::optional<Setting> Find(const unsigned char* data, std::size_t size, std::string_view name, SettingType wanted) {
  if (!data) return std::nullopt;
  Reader in(data, size);
  if (!in.ByteOrder() || !in.Card32()) return std::nullopt;  // the serial
  std::optional<std::uint32_t> count = in.Card32();
  if (!count) return std::nullopt;
  // Each setting takes bytes: a count larger than the block ends at its end.
  for (std::uint32_t i = 0; i < *count; ++i) {
    std::optional<std::uint8_t> type = in.Card8();
    // The skipped byte is unused; a failed step leaves the later ones unread.
    std::optional<std::uint16_t> nameLength = type && in.Skip(1) ? in.Card16() : std::nullopt;
    std::optional<std::string_view> settingName = nameLength ? in.Text(*nameLength) : std::nullopt;
    if (!settingName || !in.Card32()) return std::nullopt;  // the last change's serial
    Setting setting;
    // The value is read even for a setting not wanted, as that brings the reader to the next one.
    switch (*type) {
      case kInteger: {
        std::optional<std::uint32_t> value = in.Card32();
        if (!value) return std::nullopt;
        setting.integer = *value;
        break;
      }
      case kString: {
        std::optional<std::uint32_t> length = in.Card32();
        std::optional<std::string_view> text = length ? in.Text(*length) : std::nullopt;
        if (!text) return std::nullopt;
        setting.text = *text;
        break;
      }
      case kColour:
        if (!in.Skip(8)) return std::nullopt;
        break;
      default:
        // An unknown type's value has no known length, so the next setting can't be found.
        return std::nullopt;
    }
    // The same name with another type is passed over and the search goes on.
    if (*settingName == name && *type == wanted) return setting;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> XSettingsInteger(const unsigned char* data, std::size_t size, std::string_view name) {
  std::optional<Setting> setting = Find(data, size, name, kInteger);
  if (!setting) return std::nullopt;
  // Negative values come back here: 0xFFFFFFFF becomes -1.
  return static_cast<std::int32_t>(setting->integer);
}

std::optional<std::string_view> XSettingsString(const unsigned char* data, std::size_t size, std::string_view name) {
  std::optional<Setting> setting = Find(data, size, name, kString);
  if (!setting) return std::nullopt;
  // Valid only while the caller keeps the block; an empty string is still a found setting, unlike
  // nullopt.
  return setting->text;
}

}  // namespace fltk_backend
