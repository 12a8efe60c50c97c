#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/string.h"

// Paths as texts: nothing here looks at the disk. Both "/" and "\" are read as separators, and "/" is written.
// Stored paths may come from Windows, so a drive ("C:") counts as a root.

namespace velto {

constexpr bool IsPathSeparator(char16_t unit)
{
    return unit == u'/' || unit == u'\\';
}

bool IsAbsolutePath(std::u16string_view path);

/// "a/b.txt" gives "b.txt"; "a/" gives the empty text.
CString FileNameOf(std::u16string_view path);
/// "a/b.tar.gz" gives ".gz"; empty when the file name has no dot.
CString ExtensionOf(std::u16string_view path);
/// "a/b.tar.gz" gives "b.tar".
CString FileTitleOf(std::u16string_view path);
/// "a/b.txt" gives "a/b".
CString WithoutExtension(std::u16string_view path);
/// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives the empty text.
CString FolderOf(std::u16string_view path);

/// Appends "/" unless the path is empty or ends with a separator.
CString WithTrailingSeparator(std::u16string_view folder);
CString WithForwardSlashes(std::u16string_view path);
/// `name` inside `folder`. An absolute `name` stands alone.
CString JoinPath(std::u16string_view folder, std::u16string_view name);
/// Resolves "." and ".." and drops repeated and trailing separators. A relative path keeps its leading "..".
CString CanonicalPath(std::u16string_view path);
/// The way from `folder` to `path`, starting with "./" or "../"; none when the folder is empty or the roots differ.
std::optional<CString> RelativePath(std::u16string_view folder, std::u16string_view path);
/// Whether a name from outside stays below the folder that it is joined to: not empty, not absolute, no "..", no NUL.
bool IsContainedPath(std::u16string_view relativePath);

/// The path as system calls take it: UTF-8, with "/". One that holds a NUL gives the empty path, which names no file.
std::string NativePath(std::u16string_view path);

}  // namespace velto
