#pragma once

#include "platform/string.h"

namespace velto {

class CZipWriter;

/// Adds all that lies below `root`, or the folder `relativePath` inside it and all below that, under names relative to
/// `root`. Symbolic links to folders are left out. Stops with false at the first entry that cannot be read; what was
/// added before stays in the archive, which the caller finishes.
bool AddFolderContent(CZipWriter& zip, const CString& root, const CString& relativePath = {});

}  // namespace velto
