#include "platform/archive.h"

#include <algorithm>

#include "platform/archive_end.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace velto {
namespace {

using Cause = CArchiveException::Cause;

constexpr int kSmallestBuffer = 128;

// A number that fills its field says that the real one follows in the next wider field.
constexpr uint8_t kByteEscape = 0xFF;
constexpr uint16_t kWordEscape = 0xFFFF;
constexpr uint32_t kDwordEscape = 0xFFFFFFFF;
/// In place of a text's 16-bit length: the text is UTF-16, and its length starts over.
constexpr uint16_t kWideTextMark = 0xFFFE;

void WriteEscapedCount(CArchive& archive, size_t count)
{
    archive << kWordEscape;
    if (count < kDwordEscape)
        archive << static_cast<uint32_t>(count);
    else
        archive << kDwordEscape << static_cast<int64_t>(count);
}

/// A further piece of a value that has been begun, so that a missing one is not taken for an end between two values.
template <class T>
T ReadPiece(CArchive& archive)
{
    archive.CheckCount(1, sizeof(T));
    return archive.Read<T>();
}

/// The count that starts with `word`.
int64_t ReadRestOfCount(CArchive& archive, uint16_t word)
{
    if (word != kWordEscape)
        return word;
    const auto dword = ReadPiece<uint32_t>(archive);
    return dword != kDwordEscape ? dword : ReadPiece<int64_t>(archive);
}

int64_t ReadTextLength(CArchive& archive, bool& isWide)
{
    const auto byte = isWide ? ReadPiece<uint8_t>(archive) : archive.Read<uint8_t>();
    if (byte != kByteEscape)
        return byte;
    const auto word = ReadPiece<uint16_t>(archive);
    if (word != kWideTextMark || isWide)
        return ReadRestOfCount(archive, word);
    isWide = true;
    return ReadTextLength(archive, isWide);
}

template <class String>
String ReadUnits(CArchive& archive, int64_t count)
{
    constexpr size_t kUnitSize = sizeof(typename String::value_type);
    String units(archive.CheckCount(count, kUnitSize), 0);
    archive.ReadExactly(units.data(), units.size() * kUnitSize);
    return units;
}

}  // namespace

CArchive::CArchive(CFile* file, Mode mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<size_t>(std::max(bufferSize, kSmallestBuffer))), m_loaded(1)
{
    if (!file)
        ThrowInvalidArgument();
    if (IsStoring()) {
        m_write = m_buffer.data();
        m_writeEnd = m_write + m_buffer.size();
    }
}

CArchive::~CArchive()
{
    try {
        Close();
    } catch (const std::exception&) {
        // Whoever needs to know has called Close.
    }
}

void CArchive::Flush()
{
    if (m_write) {
        const auto size = static_cast<size_t>(std::exchange(m_write, m_buffer.data()) - m_buffer.data());
        m_file->Write(m_buffer.data(), size);
    } else if (m_read != m_readEnd) {
        m_file->Seek(m_read - m_readEnd, CFile::Origin::Current);
        m_read = m_readEnd;
    }
}

void CArchive::Close()
{
    Flush();
    m_write = m_writeEnd = nullptr;
    m_file = nullptr;
}

void CArchive::Throw(Cause cause) const
{
    throw CArchiveException(cause, m_file ? m_file->GetFilePath() : CString());
}

void CArchive::ThrowDamaged(std::u16string_view detail) const
{
    throw CArchiveException(m_file ? m_file->GetFilePath() : CString(), detail);
}

void CArchive::Require(Mode mode) const
{
    if (m_mode != mode)
        Throw(IsLoading() ? Cause::ReadOnly : Cause::WriteOnly);
    if (!m_file)
        Throw(Cause::Generic);
}

void CArchive::Write(const void* bytes, size_t size)
{
    Require(Mode::Store);
    if (size > static_cast<size_t>(m_writeEnd - m_write))
        Flush();
    if (size > m_buffer.size())
        m_file->Write(bytes, size);
    else
        m_write = std::copy_n(static_cast<const char*>(bytes), size, m_write);
}

size_t CArchive::Read(void* buffer, size_t size)
{
    Require(Mode::Load);
    char* out = static_cast<char*>(buffer);
    const auto takeBuffered = [this](char* to, size_t wanted) {
        const size_t count = std::min(wanted, static_cast<size_t>(m_readEnd - m_read));
        std::copy_n(m_read, count, to);
        m_read += count;
        return count;
    };

    const size_t done = takeBuffered(out, size);
    if (done == size)
        return size;
    if (size - done >= m_buffer.size())
        return done + m_file->Read(out + done, size - done);

    const size_t count = m_file->Read(m_buffer.data(), m_buffer.size());
    m_read = m_buffer.data();
    m_readEnd = m_read + count;
    return done + takeBuffered(out + done, size - done);
}

void CArchive::ReadExactly(void* buffer, size_t size)
{
    const size_t read = Read(buffer, size);
    if (read == size)
        return;
    if (read == 0)
        throw CArchiveEndException(m_file->GetFilePath());
    Throw(Cause::EndOfFile);
}

uint64_t CArchive::GetBytesLeft() const
{
    Require(Mode::Load);
    const uint64_t length = m_file->GetLength();
    return length - std::min(m_file->GetPosition(), length) + static_cast<uint64_t>(m_readEnd - m_read);
}

void CArchive::WriteCount(size_t count)
{
    if (count < kWordEscape)
        *this << static_cast<uint16_t>(count);
    else
        WriteEscapedCount(*this, count);
}

size_t CArchive::ReadCount(size_t itemSize)
{
    return CheckCount(ReadRestOfCount(*this, Read<uint16_t>()), itemSize);
}

size_t CArchive::CheckCount(int64_t count, size_t itemSize) const
{
    size_t size = 0;
    if (count < 0 || __builtin_mul_overflow(count, itemSize, &size))
        Throw(Cause::EndOfFile);
    // Most items are in the buffer already, which saves asking the file.
    if (size > static_cast<size_t>(m_readEnd - m_read) && size > GetBytesLeft())
        Throw(Cause::EndOfFile);
    return static_cast<size_t>(count);
}

CArchive& CArchive::operator<<(std::u16string_view text)
{
    *this << kByteEscape << kWideTextMark;
    if (text.size() < kByteEscape)
        *this << static_cast<uint8_t>(text.size());
    else if (text.size() < kWideTextMark)
        *this << kByteEscape << static_cast<uint16_t>(text.size());
    else
        WriteEscapedCount(*this << kByteEscape, text.size());
    Write(text.data(), text.size() * sizeof(char16_t));
    return *this;
}

CArchive& CArchive::operator>>(CString& text)
{
    ReadText(text);
    return *this;
}

bool CArchive::ReadText(CString& text)
{
    bool isWide = false;
    const int64_t length = ReadTextLength(*this, isWide);
    if (isWide)
        text = ReadUnits<std::u16string>(*this, length);
    else
        text = FromWindows1252(ReadUnits<std::string>(*this, length));
    return isWide;
}

CArchive& CArchive::operator<<(const std::string& bytes)
{
    WriteCount(bytes.size());
    Write(bytes.data(), bytes.size());
    return *this;
}

CArchive& CArchive::operator>>(std::string& bytes)
{
    bytes = ReadUnits<std::string>(*this, ReadRestOfCount(*this, Read<uint16_t>()));
    return *this;
}

}  // namespace velto
