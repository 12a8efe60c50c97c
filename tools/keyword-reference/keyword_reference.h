#pragma once

#include <string>

namespace velto {

/// The keyword reference of the script dialects, as Markdown: for each dialect, the words that it adds to the one it
/// extends, read from the library's own keyword tables. The library must be attached.
std::string KeywordReference();

}  // namespace velto
