#pragma once

#include <string>
#include <string_view>

namespace velto {

/// The full path of a file of the checkout, such as "examples/surveys/coffee.xml".
std::string SourceTreePath(std::string_view relativePath);

}  // namespace velto
