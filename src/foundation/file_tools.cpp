/*
 * Offers helpers for file names, storing files, size texts, system error messages and checksums.
 * They stand alone, except that GetValidFileName works through RemoveInvalidCharactersFromFileName
 * and StoreFileOnDisk has CreateFolderOnDisk make the folder first. No state is kept between
 * calls; the message table is constant.
 */
#include <algorithm>

#include "foundation/crc32.h"
#include "foundation/static_tools.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace velto {
namespace {

struct SystemMessage {
    uint32_t code;
    std::u16string_view text;
};

/// The codes that file operations report.
constexpr SystemMessage kSystemMessages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {13, u"The data is invalid."},
    {30, u"The system cannot read from the specified device."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {38, u"Reached the end of the file."},
    {50, u"The request is not supported."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {112, u"There is not enough space on the disk."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {145, u"The directory is not empty."},
    {183, u"Cannot create a file when that file already exists."},
    {206, u"The filename or extension is too long."},
};

}  // namespace

CString CStaticTools::GetValidFileName(CString name)
{
    RemoveInvalidCharactersFromFileName(name);
    return name;
}

void CStaticTools::RemoveInvalidCharactersFromFileName(CString& name)
{
    for (const char16_t unit : std::u16string_view(u"\\/:*?\"<>|;"))
        name.Remove(unit);
    // Comes last, since a removal can expose a new ending: "a. ?" becomes "a. " and then "a". A
    // name of nothing but such characters ends up empty.
    name.TrimRight(u". ");
}

bool CStaticTools::CreateFolderOnDisk(const CString& filePath)
{
    const CString folder = FolderOf(filePath);
    // Fails without creating anything when FolderOf gives back the path itself.
    return folder != filePath && CreateFolder(folder);
}

bool CStaticTools::StoreFileOnDisk(const CString& filePath, int64_t size, const void* bytes)
{
    // The cheap tests come first, so an empty or null content leaves no folder behind, and the
    // folder exists before the file is written.
    return size > 0 && bytes && CreateFolderOnDisk(filePath) &&
           WriteFileBytes(filePath, {static_cast<const char*>(bytes), static_cast<size_t>(size)});
}

CString CStaticTools::FormatBytes(uint32_t count)
{
    constexpr uint64_t kKilobyte = 1024;
    if (count < kKilobyte)
        return Formatted(u"%u bytes", count);

    // Three digits, cut off and not rounded; from 1000 on the next unit is used.
    constexpr std::u16string_view kUnits[] = {u"KB", u"MB", u"GB"};
    const std::u16string_view* unit = kUnits;
    // Multiplied in 64 bits, as 32 would overflow from about 43 million bytes on. 1536 bytes give
    // 150, which stands for 1.50 KB.
    uint64_t hundredths = count * uint64_t{100} / kKilobyte;
    // 1,024,000 bytes make 100,000 hundredths of a KB, so one division gives 97, shown as 0.97 MB.
    // The largest count ends at 399 hundredths of a GB, so `unit` never leaves the table.
    for (; hundredths >= 100'000; ++unit)
        hundredths /= kKilobyte;
    const CString digits = Formatted(u"%u.%02u", hundredths / 100, hundredths % 100);
    // Four characters hold three digits and the point. 12345 hundredths give "123.45", which is
    // cut to "123." and then loses the point.
    return Formatted(u"%s %s", digits.Left(4).TrimRight(u'.'), *unit);
}

CString CStaticTools::GetErrorMessageForWindowsErrorCode(uint32_t code)
{
    const auto* message = std::ranges::find(kSystemMessages, code, &SystemMessage::code);
    // An unknown code gives an empty text, without the line break.
    return message == std::end(kSystemMessages) ? CString() : CString(message->text) + u"\r\n";
}

uint32_t CStaticTools::GetChecksumForMemory(const void* bytes, size_t length)
{
    return CCrc32::CalcCrc32(bytes, length);
}

}  // namespace velto
