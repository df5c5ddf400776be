#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fltk_backend {

// The integer setting `name` of an XSETTINGS block (the _XSETTINGS_SETTINGS
// property of the selection owner): another process's bytes, read with every
// length checked, so that a short or garbled block yields nothing.
std::optional<std::int32_t> XSettingsInteger(const unsigned char* data, std::size_t size, std::string_view name);

// The string setting `name` (Net/ThemeName, ...): a view into the block.
std::optional<std::string_view> XSettingsString(const unsigned char* data, std::size_t size, std::string_view name);

}  // namespace fltk_backend
