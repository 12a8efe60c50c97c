#include "platform/string.h"

#include <algorithm>

#include "platform/exception.h"

namespace velto {
namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

int PositionOrMiss(size_t position)
{
    return position == kNotFound ? -1 : static_cast<int>(position);
}

size_t Clamped(int position, size_t length)
{
    return position < 0 ? 0 : std::min(static_cast<size_t>(position), length);
}

size_t LeadingSpace(std::u16string_view text)
{
    return static_cast<size_t>(std::find_if_not(text.begin(), text.end(), IsSpace) - text.begin());
}

size_t TrailingSpace(std::u16string_view text)
{
    return static_cast<size_t>(std::find_if_not(text.rbegin(), text.rend(), IsSpace) - text.rbegin());
}

}  // namespace

void CString::ThrowBadPosition()
{
    ThrowInvalidArgument();
}

CString CString::Join(std::u16string_view left, std::u16string_view right)
{
    std::u16string text;
    text.reserve(left.size() + right.size());
    text.append(left).append(right);
    return text;
}

void CString::Preallocate(int length)
{
    m_text.reserve(Clamped(length, m_text.max_size()));
}

void CString::SetAt(int index, char16_t unit)
{
    if (static_cast<size_t>(index) >= m_text.size())
        ThrowBadPosition();
    m_text[static_cast<size_t>(index)] = unit;
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    return View().substr(m_text.size() - Clamped(count, m_text.size()));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    return View().substr(Clamped(first, m_text.size()), Clamped(count, m_text.size()));
}

CString CString::SpanIncluding(std::u16string_view units) const
{
    return View().substr(0, m_text.find_first_not_of(units));
}

CString CString::SpanExcluding(std::u16string_view units) const
{
    return View().substr(0, m_text.find_first_of(units));
}

CString CString::Tokenize(std::u16string_view delimiters, int& start) const
{
    const size_t first = m_text.find_first_not_of(delimiters, static_cast<size_t>(start));
    if (first == kNotFound) {
        start = -1;
        return {};
    }
    const size_t last = std::min(m_text.find_first_of(delimiters, first), m_text.size());
    start = static_cast<int>(last) + 1;
    return View().substr(first, last - first);
}

int CString::Find(std::u16string_view text, int start) const noexcept
{
    return PositionOrMiss(m_text.find(text, static_cast<size_t>(start)));
}

int CString::Find(char16_t unit, int start) const noexcept
{
    return PositionOrMiss(m_text.find(unit, static_cast<size_t>(start)));
}

int CString::FindOneOf(std::u16string_view units) const noexcept
{
    return PositionOrMiss(m_text.find_first_of(units));
}

int CString::ReverseFind(char16_t unit) const noexcept
{
    return PositionOrMiss(m_text.rfind(unit));
}

int CString::Compare(std::u16string_view other) const noexcept
{
    return std::clamp(m_text.compare(other), -1, 1);
}

int CString::CompareNoCase(std::u16string_view other) const noexcept
{
    return velto::CompareNoCase(m_text, other);
}

int CString::Insert(int index, std::u16string_view text)
{
    m_text.insert(Clamped(index, m_text.size()), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    m_text.erase(Clamped(index, m_text.size()), Clamped(count, m_text.size()));
    return GetLength();
}

void CString::Truncate(int length)
{
    m_text.resize(Clamped(length, m_text.size()));
}

int CString::Replace(std::u16string_view from, std::u16string_view to)
{
    size_t match = from.empty() ? kNotFound : m_text.find(from);
    if (match == kNotFound)
        return 0;

    std::u16string result;
    result.reserve(m_text.size() + to.size());
    size_t copied = 0;
    int count = 0;
    for (; match != kNotFound; match = m_text.find(from, copied)) {
        result.append(m_text, copied, match - copied).append(to);
        copied = match + from.size();
        ++count;
    }
    result.append(m_text, copied);
    m_text = std::move(result);
    return count;
}

int CString::Replace(char16_t from, char16_t to) noexcept
{
    if (from == to)
        return 0;
    const auto count = std::ranges::count(m_text, from);
    std::ranges::replace(m_text, from, to);
    return static_cast<int>(count);
}

int CString::Remove(char16_t unit)
{
    return static_cast<int>(std::erase(m_text, unit));
}

CString& CString::MakeReverse() noexcept
{
    std::ranges::reverse(m_text);
    return *this;
}

CString& CString::TrimLeft()
{
    m_text.erase(0, LeadingSpace(m_text));
    return *this;
}

CString& CString::TrimLeft(std::u16string_view units)
{
    m_text.erase(0, m_text.find_first_not_of(units));
    return *this;
}

CString& CString::TrimRight()
{
    m_text.resize(m_text.size() - TrailingSpace(m_text));
    return *this;
}

CString& CString::TrimRight(std::u16string_view units)
{
    const size_t last = m_text.find_last_not_of(units);
    m_text.resize(last == kNotFound ? 0 : last + 1);
    return *this;
}

std::u16string_view TrimmedView(std::u16string_view text) noexcept
{
    text.remove_prefix(LeadingSpace(text));
    text.remove_suffix(TrailingSpace(text));
    return text;
}

}  // namespace velto
