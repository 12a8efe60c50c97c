/*
 * Serves files from registered folders, turning a URL path into a file name that cannot climb out
 * of its folder. Serve picks the first root whose prefix fits, has RelativePath decode and check
 * the rest part by part, and tries that name in each folder of the root in turn. DecodePart
 * refuses bad names before the disk is touched, and LiesInside then checks what links lead to. A
 * path below no root gives nothing, so that the caller can handle it, while a refused or missing
 * file below a root gives a 404.
 */
#include "static_files.h"

#include <fstream>
#include <map>
#include <sstream>

namespace velto::host {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string_view, std::less<>>& ContentTypes()
{
    static const std::map<std::string, std::string_view, std::less<>> kTypes = {
        {".css", "text/css; charset=utf-8"},
        {".gif", "image/gif"},
        {".htm", "text/html; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".ico", "image/x-icon"},
        {".jpeg", "image/jpeg"},
        {".jpg", "image/jpeg"},
        {".js", "text/javascript; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".txt", "text/plain; charset=utf-8"},
        {".webm", "video/webm"},
        {".webp", "image/webp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
    };
    return kTypes;
}

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

/// The decoded name of one part of a path, or nothing when it could lead anywhere but to a file of the folder: an
/// empty name, "." or "..", a hidden file, a separator or a control character once decoded.
std::optional<std::string> DecodePart(std::string_view part)
{
    std::string name;
    for (size_t index = 0; index < part.size(); ++index) {
        char character = part[index];
        if (character == '%') {
            // Both digits must lie inside the part: in "%41", index 2 is below size 3, and 4 * 16
            // + 1 gives "A"; a cut "%4" is refused.
            const int high = index + 2 < part.size() ? HexValue(part[index + 1]) : -1;
            const int low = high >= 0 ? HexValue(part[index + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            character = static_cast<char>(high * 16 + low);
            index += 2;
        }
        // The test comes after decoding, so "%2F" is refused like a plain slash. Without the cast,
        // bytes from 0x80 up would be negative where char is signed, and UTF-8 names would be
        // refused.
        if (character == '/' || character == '\\' || static_cast<uint8_t>(character) < 0x20 || character == 0x7F)
            return std::nullopt;
        name += character;
    }
    // Tested on the decoded name, so that "%2e%2e" is caught as "..".
    if (name.empty() || name.starts_with('.'))
        return std::nullopt;
    return name;
}

std::optional<fs::path> RelativePath(std::string_view rest)
{
    fs::path relative;
    // "img/a.png" gives two parts. A slash at the end adds no part, but a double slash inside
    // gives an empty one, which DecodePart refuses.
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::optional<std::string> name = DecodePart(rest.substr(0, slash));
        if (!name)
            return std::nullopt;
        relative /= *name;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return relative;
}

/// Whether the file, once links are followed, still lies inside the folder.
bool LiesInside(const fs::path& file, const fs::path& folder)
{
    std::error_code code;
    const fs::path real = fs::canonical(file, code);
    const fs::path base = fs::canonical(folder, code);
    if (code)
        return false;
    // Whole path components are compared, not characters: "/srv/res2/a" is not inside "/srv/res",
    // since "res2" differs from "res". If the file could not be resolved, `real` is empty and the
    // match stops at once.
    const auto [stop, unused] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    return stop == base.end();
}

}  // namespace

std::string CollapseSlashes(std::string_view path)
{
    std::string collapsed;
    for (const char character : path) {
        if (character != '/' || !collapsed.ends_with('/'))
            collapsed += character;
    }
    return collapsed;
}

// The prefix comes without slashes. Roots are tried in the order added, and the first that fits
// decides alone.
void StaticFiles::AddRoot(std::string prefix, std::vector<fs::path> folders)
{
    m_roots.push_back({"/" + prefix + "/", std::move(folders)});
}

std::optional<HttpResponse> StaticFiles::Serve(std::string_view path) const
{
    for (const Root& root : m_roots) {
        if (!path.starts_with(root.prefix))
            continue;
        const std::optional<fs::path> relative = RelativePath(path.substr(root.prefix.size()));
        if (!relative)
            return PlainResponse(http::status::not_found, "Not found.");
        for (const fs::path& folder : root.folders) {
            const fs::path file = folder / *relative;
            std::error_code code;
            // A folder fails this test too, so a path that names one ends in the 404.
            if (!fs::is_regular_file(file, code) || !LiesInside(file, folder))
                continue;
            std::ifstream stream(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << stream.rdbuf();
            // The file stream is tested, not `bytes`: an empty file sets the fail bit of `bytes`
            // alone and is still served, with an empty body.
            if (!stream)
                continue;
            const auto type = ContentTypes().find(file.extension().string());
            HttpResponse response(http::status::ok, 11);
            SetFixedHeaders(response);
            response.set(http::field::cache_control, "max-age=300");
            response.set(http::field::content_type,
                         type == ContentTypes().end() ? "application/octet-stream" : type->second);
            response.body() = bytes.str();
            return response;
        }
        return PlainResponse(http::status::not_found, "Not found.");
    }
    return std::nullopt;
}

}  // namespace velto::host
