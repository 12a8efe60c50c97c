// Bringing the media resources of one questionnaire into another, and the file helpers that go with them.

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "model/media_resource.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// Text of fewer characters than half its bytes, less this margin, is taken for binary data.
constexpr int64_t kBinaryLengthMargin = 20;

/// The text of a file's bytes: UTF-16 after a little-endian byte-order mark, else UTF-8 (or Windows-1252 when it has
/// no multi-byte sequence). Either way the text ends at the first zero.
CString DecodeFileText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        CString text = FromUtf16Le(bytes.substr(2));
        if (const int zero = text.Find(u'\0'); zero >= 0)
            text.Truncate(zero);
        return text;
    }
    return CStaticTools::FromUTF8(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

}  // namespace

bool CMergeQuestionnaire::ReadTextFile(const CString& path, CString& text, CString& error)
{
    CFileException failure;
    const auto bytes = ReadFileBytes(path, &failure);
    if (!bytes) {
        error = failure.GetErrorMessage();
        return false;
    }
    text = DecodeFileText(*bytes);
    // Text in a script of three-byte characters is shorter than half its bytes, so the length says nothing of it.
    const bool plainUtf8 = bytes->find('\0') == std::string::npos && IsValidUtf8(*bytes);
    if (!plainUtf8 && text.GetLength() < static_cast<int64_t>(bytes->size() / 2) - kBinaryLengthMargin) {
        error = u"Error converting file to string (may contain binary data)";
        return false;
    }
    return true;
}

int32_t CMergeQuestionnaire::FindUniqueResourceCode(const CQuestionnaire& questionnaire)
{
    // Code 0 stands for "no code", so a new one is never below 1.
    int highest = 0;
    for (const auto& resource : questionnaire.AccessResources())
        highest = std::max(highest, resource->GetCode());
    return highest + 1;
}

CString CMergeQuestionnaire::GetFileDirectory(const CString& path)
{
    return FolderOf(path);
}

CString CMergeQuestionnaire::GetFileTitle(const CString& path)
{
    return FileTitleOf(path);
}

}  // namespace velto
