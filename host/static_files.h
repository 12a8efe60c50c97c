#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"

namespace velto::host {

/// The files that pages load by themselves: the client scripts below "scripts/" and "Scripts/", and the surveys'
/// resources below "Resources/". Nothing else is served, folders are never listed, and no path leaves its folder.
class StaticFiles {
public:
    /// Each root is looked up in its folders in turn.
    void AddRoot(std::string prefix, std::vector<std::filesystem::path> folders);

    /// Nothing when the path lies below none of the roots; otherwise the file or a refusal.
    std::optional<HttpResponse> Serve(std::string_view path) const;

private:
    struct Root {
        std::string prefix;  ///< "/scripts/", with both slashes.
        std::vector<std::filesystem::path> folders;
    };

    std::vector<Root> m_roots;
};

/// The path with every run of slashes made one: a script path written with a backslash reaches the host doubled.
std::string CollapseSlashes(std::string_view path);

}  // namespace velto::host
