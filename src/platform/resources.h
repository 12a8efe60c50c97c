#pragma once

#include <string_view>

namespace velto {

/// The bytes of a file of resources/, which the build embeds in the library; empty for an unknown name.
/// They live as long as the library does.
std::string_view EmbeddedResource(std::string_view name);

}  // namespace velto
