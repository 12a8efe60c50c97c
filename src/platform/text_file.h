#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/encoding.h"
#include "platform/file.h"

namespace velto {

/// A file of lines, opened either for reading or for writing. Failures are those of CFile.
class CTextFile {
public:
    /// When reading, a byte-order mark overrules `encoding`. None is written.
    bool Open(const CString& path, CFile::Mode mode, TextEncoding encoding = TextEncoding::Utf8,
              CFileException* error = nullptr);

    /// The next line without its LF or CR LF. At the end of the file `line` is emptied and the result is false.
    bool ReadString(CString& line);
    /// Writes the text as it is: the caller supplies the line ends.
    void WriteString(std::u16string_view text);
    void Close() { m_file.Close(); }

private:
    CFile m_file;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::optional<CString> m_text;  ///< The whole file, from the first read on.
    size_t m_lineStart = 0;
};

}  // namespace velto
