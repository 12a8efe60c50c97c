#include "platform/path.h"

#include <algorithm>
#include <vector>

#include "platform/encoding.h"

namespace velto {
namespace {

using Steps = std::vector<std::u16string_view>;

constexpr std::u16string_view kSeparators = u"/\\";
constexpr std::u16string_view kParent = u"..";

/// The length of "/", "C:" or "C:/" at the start.
size_t RootLength(std::u16string_view path)
{
    const size_t drive = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':' ? 2 : 0;
    return drive < path.size() && IsPathSeparator(path[drive]) ? drive + 1 : drive;
}

CString RootOf(std::u16string_view path)
{
    return WithForwardSlashes(path.substr(0, RootLength(path)));
}

size_t FileNameStart(std::u16string_view path)
{
    const size_t separator = path.find_last_of(kSeparators);
    return separator == path.npos ? RootLength(path) : separator + 1;
}

size_t ExtensionStart(std::u16string_view path)
{
    const size_t dot = path.rfind(u'.');
    return dot == path.npos || dot < FileNameStart(path) ? path.size() : dot;
}

/// The names after the root, without "." and empty ones.
Steps StepsOf(std::u16string_view path)
{
    Steps steps;
    for (size_t start = RootLength(path); start < path.size();) {
        const size_t end = std::min(path.find_first_of(kSeparators, start), path.size());
        const std::u16string_view step = path.substr(start, end - start);
        if (!step.empty() && step != u".")
            steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

Steps ResolvedStepsOf(std::u16string_view path)
{
    Steps steps;
    for (const std::u16string_view step : StepsOf(path)) {
        if (step == kParent && !steps.empty() && steps.back() != kParent)
            steps.pop_back();
        else if (step != kParent || !IsAbsolutePath(path))
            steps.push_back(step);
    }
    return steps;
}

CString Joined(const Steps& steps)
{
    CString path;
    for (const std::u16string_view step : steps)
        path = WithTrailingSeparator(path) + step;
    return path;
}

}  // namespace

bool IsAbsolutePath(std::u16string_view path)
{
    return RootLength(path) > 0;
}

CString FileNameOf(std::u16string_view path)
{
    return path.substr(FileNameStart(path));
}

CString ExtensionOf(std::u16string_view path)
{
    return path.substr(ExtensionStart(path));
}

CString FileTitleOf(std::u16string_view path)
{
    return FileNameOf(WithoutExtension(path));
}

CString WithoutExtension(std::u16string_view path)
{
    return path.substr(0, ExtensionStart(path));
}

CString FolderOf(std::u16string_view path)
{
    size_t end = FileNameStart(path);
    while (end > RootLength(path) && IsPathSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

CString WithTrailingSeparator(std::u16string_view folder)
{
    CString path = folder;
    if (!folder.empty() && !IsPathSeparator(folder.back()))
        path += u'/';
    return path;
}

CString WithForwardSlashes(std::u16string_view path)
{
    CString result = path;
    result.Replace(u'\\', u'/');
    return result;
}

CString JoinPath(std::u16string_view folder, std::u16string_view name)
{
    if (name.empty())
        return folder;
    return IsAbsolutePath(name) ? CString(name) : WithTrailingSeparator(folder) + name;
}

CString CanonicalPath(std::u16string_view path)
{
    const CString canonical = RootOf(path) + Joined(ResolvedStepsOf(path));
    return canonical.IsEmpty() && !path.empty() ? u"." : canonical;
}

std::optional<CString> RelativePath(std::u16string_view folder, std::u16string_view path)
{
    if (folder.empty() || path.empty() || !EqualsNoCase(RootOf(folder), RootOf(path)))
        return std::nullopt;

    const Steps from = ResolvedStepsOf(folder);
    const Steps to = ResolvedStepsOf(path);
    const auto [fromRest, toRest] = std::ranges::mismatch(from, to);
    // The way back down from a ".." needs a name that the texts do not hold.
    if (fromRest != from.end() && *fromRest == kParent)
        return std::nullopt;

    Steps way(static_cast<size_t>(from.end() - fromRest), kParent);
    if (way.empty())
        way.push_back(u".");
    way.insert(way.end(), toRest, to.end());
    return Joined(way);
}

bool IsContainedPath(std::u16string_view relativePath)
{
    const Steps steps = StepsOf(relativePath);
    return !steps.empty() && !IsAbsolutePath(relativePath) && relativePath.find(u'\0') == relativePath.npos &&
           std::ranges::find(steps, kParent) == steps.end();
}

std::string NativePath(std::u16string_view path)
{
    return path.find(u'\0') == path.npos ? ToUtf8(WithForwardSlashes(path)) : std::string();
}

}  // namespace velto
