#pragma once

#include <string>
#include <string_view>

#include "platform/string.h"

namespace velto {

/// A new, empty folder that is removed with all that it holds when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    /// Without a trailing separator.
    const CString& Path() const { return m_path; }
    CString PathOf(std::u16string_view name) const;

    /// Writes a file, and the folders in its name; gives its path.
    CString Write(std::u16string_view name, std::string_view bytes) const;
    /// Throws when the file cannot be read.
    std::string Read(std::u16string_view name) const;

private:
    CString m_path;
};

}  // namespace velto
