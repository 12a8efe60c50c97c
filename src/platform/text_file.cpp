/*
 * Reads and writes text through a CFile: Open resets the reading state, the first ReadString
 * decodes everything at once, and later calls only step through that text.
 */
#include "platform/text_file.h"

#include <algorithm>

namespace velto {

bool CTextFile::Open(const CString& path, CFile::Mode mode, TextEncoding encoding, CFileException* error)
{
    m_encoding = encoding;
    m_text.reset();
    m_lineStart = 0;
    return m_file.Open(path, mode, error);
}

bool CTextFile::ReadString(CString& line)
{
    if (!m_text)
        m_text = DecodeText(m_file.ReadToEnd(), m_encoding);

    const std::u16string_view text = *m_text;
    if (m_lineStart >= text.size()) {
        line.Empty();
        return false;
    }
    // A last line without LF ends at the text's size; "a\n" gives one line, not two.
    const size_t end = std::min(text.find(u'\n', m_lineStart), text.size());
    line = text.substr(m_lineStart, end - m_lineStart);
    if (line.EndsWith(u"\r"))
        line.Truncate(line.GetLength() - 1);
    m_lineStart = end + 1;
    return true;
}

void CTextFile::WriteString(std::u16string_view text)
{
    m_file.Write(EncodeText(text, m_encoding));
}

}  // namespace velto
