/*
 * Joins a relative path to the source folder fixed at compile time.
 */
#include "support/source_tree.h"

namespace velto {

std::string SourceTreePath(std::string_view relativePath)
{
    return VELTO_SOURCE_DIR "/" + std::string(relativePath);
}

}  // namespace velto
