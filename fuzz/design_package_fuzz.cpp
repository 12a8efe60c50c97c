// Reads the input as a design package, both as a question control and as a page template.
//
// An input that starts as a zip archive does ("PK") is read as the package's bytes. Any other input is a list of files,
// each after a line "== NAME"; they are written into a folder, which is read, and zipped, and the zip is read too. A
// zip is read from memory and from a file, and each read extracts its files into a folder of its own. All of it lies at
// least two levels below a folder that the target makes, and anything that appears beside the folders of the run comes
// from a package that wrote outside its place. With TMPDIR on a file system in memory the target runs about five times
// faster.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "platform/encoding.h"
#include "platform/path.h"
#include "platform/zip.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileMark = "== ";
constexpr size_t kLongestName = 80;

struct File {
    std::string name;
    std::string bytes;
};

/// Made once, and removed at exit unless the run stops on a fault.
const fs::path& Base()
{
    static const fs::path base = [] {
        std::string pattern = (fs::temp_directory_path() / "velto-fuzz-package-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          fs::remove_all(Base(), ignored);
                                      }) == 0;
    (void)removedAtExit;
    return base;
}

/// A name that stays inside its folder, of letters, digits and ". _ - /" only.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName || !IsContainedPath(FromUtf8(name)))
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-' && c != '/')
            return false;
    }
    return true;
}

std::vector<File> SplitIntoFiles(std::string_view input)
{
    std::vector<File> files;
    size_t at = input.starts_with(kFileMark) ? 0 : input.find(std::string("\n").append(kFileMark));
    while (at != std::string_view::npos) {
        if (input[at] == '\n')
            ++at;
        const size_t nameEnd = input.find('\n', at);
        const std::string_view name = input.substr(at + kFileMark.size(), nameEnd - at - kFileMark.size());
        const size_t start = nameEnd == std::string_view::npos ? input.size() : nameEnd + 1;
        at = input.find(std::string("\n").append(kFileMark), start);
        const size_t end = at == std::string_view::npos ? input.size() : at;
        files.push_back({std::string(name), std::string(input.substr(start, end - start))});
    }
    return files;
}

void WriteFolder(const fs::path& folder, const std::vector<File>& files)
{
    for (const File& file : files) {
        if (!IsSafeName(file.name))
            continue;
        const fs::path path = folder / file.name;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        std::ofstream(path, std::ios::binary) << file.bytes;
    }
}

std::vector<uint8_t> Zipped(const std::vector<File>& files)
{
    CZipWriter zip;
    for (const File& file : files) {
        zip.AddBytes(FromUtf8(file.name),
                     std::span(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()));
    }
    return zip.Finish().value_or(std::vector<uint8_t>{});
}

CString PathText(const fs::path& path)
{
    return FromUtf8(path.string());
}

/// What `extractTo` holds after ReadImage.
const std::vector<std::string> kExtracted = {"control", "page", "package.zip", "control-file", "page-file"};

/// Reads the package from memory, and from a file of it as a host does with a package beside a questionnaire file.
void ReadImage(const std::vector<uint8_t>& image, const fs::path& extractTo)
{
    const auto length = static_cast<int32_t>(image.size());
    CString error;
    for (const char* folder : {"control", "page", "control-file", "page-file"})
        fs::create_directories(extractTo / folder);
    CQmcControl().ReadFromMemory(u"package.qmc", image.data(), length, false, {}, error);
    CQmcControl().ReadFromMemory(u"package.qmc", image.data(), length, true, PathText(extractTo / "control"), error);
    CQmxPage().ReadFromMemory(u"package.qmp", image.data(), length, true, PathText(extractTo / "page"), error);

    const fs::path file = extractTo / "package.zip";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), length);
    CQmcControl().Read(PathText(file), true, PathText(extractTo / "control-file"), error);
    CQmxPage().Read(PathText(file), true, PathText(extractTo / "page-file"), error);
}

void ReadFolder(const fs::path& folder)
{
    CString error;
    CQmcControl().ReadFromDirectory(PathText(folder));
    CQmxPage().ReadFromDirectory(PathText(folder), error);
}

/// Nothing but `kept` may lie in `folder`.
void CheckHolds(const fs::path& folder, const std::vector<std::string>& kept)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (std::find(kept.begin(), kept.end(), entry.path().filename().string()) == kept.end())
            std::abort();
    }
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fs::path run = Base() / "run";
    fs::remove_all(run);
    fs::create_directories(run / "package");
    if (input.starts_with("PK")) {
        ReadImage(std::vector<uint8_t>(data, data + size), run / "extract");
    } else {
        const std::vector<File> files = SplitIntoFiles(input);
        WriteFolder(run / "package", files);
        ReadFolder(run / "package");
        ReadImage(Zipped(files), run / "extract");
    }
    CheckHolds(Base(), {"run"});
    CheckHolds(run, {"package", "extract"});
    CheckHolds(run / "extract", kExtracted);
    return 0;
}
