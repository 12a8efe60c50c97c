/*
 * Estimates the memory that texts, byte strings, arrays and maps take. The overloads work out the
 * size of the content and hand it to Estimate, which adds the size of the container itself unless
 * the caller leaves that out.
 */
#include "foundation/static_tools.h"

// Hosts compare these estimates with limits of their own, so the sizes are fixed numbers and not those of this build.

namespace velto {
namespace {

constexpr size_t kTextSize = 8;
constexpr size_t kByteStringSize = 32;
constexpr size_t kArraySize = 40;
constexpr size_t kMapSize = 16;
constexpr size_t kNumberEntrySize = 40;
constexpr size_t kTextEntrySize = 44;

// The sum is made in size_t and then cut to 32 bits.
uint32_t Estimate(size_t contentSize, size_t ownSize, bool withoutSelf)
{
    return static_cast<uint32_t>(contentSize + (withoutSelf ? 0 : ownSize));
}

}  // namespace

uint32_t CStaticTools::CalculateMemoryUsage(const CString& text, bool withoutSelf)
{
    // Three units give 3 * 2 + 8 = 14 bytes, or 6 without the text itself.
    return Estimate(text.View().size() * sizeof(char16_t), kTextSize, withoutSelf);
}

uint32_t CStaticTools::CalculateMemoryUsage(const std::string& bytes, bool withoutSelf)
{
    return Estimate(bytes.size(), kByteStringSize, withoutSelf);
}

uint32_t CStaticTools::CalculateMemoryUsage(const std::map<int32_t, int32_t>& numbers, bool withoutSelf)
{
    return Estimate(numbers.size() * kNumberEntrySize, kMapSize, withoutSelf);
}

uint32_t CStaticTools::CalculateMemoryUsage(const std::map<int32_t, CString>& texts, bool withoutSelf)
{
    size_t size = 0;
    for (const auto& [key, text] : texts)
        size += CalculateKeyedTextUsage(text);
    return Estimate(size, kMapSize, withoutSelf);
}

uint32_t CStaticTools::CalculateKeyedTextUsage(const CString& text)
{
    // The entry size takes the place of the text's own size, so only the units are added: three
    // units give 44 + 6 = 50.
    return static_cast<uint32_t>(kTextEntrySize) + CalculateMemoryUsage(text, true);
}

uint32_t CStaticTools::CalculateMemoryUsage(const CDWordArray& numbers, bool withoutSelf)
{
    return Estimate(numbers.size() * sizeof(uint32_t), kArraySize, withoutSelf);
}

uint32_t CStaticTools::CalculateMemoryUsage(const CStringArray& texts, bool withoutSelf)
{
    size_t size = 0;
    // Each element counts its own 8 bytes, even when the array's 40 are left out.
    for (const CString& text : texts)
        size += CalculateMemoryUsage(text, false);
    return Estimate(size, kArraySize, withoutSelf);
}

}  // namespace velto
