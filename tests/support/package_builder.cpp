/*
 * Collects the pieces of a design package in memory and writes them out as a zip, a folder or a
 * loaded resource. The chained calls only append XML fragments and file contents; Config.xml is
 * put together from them each time Files() runs. Order matters for the outputs, since Content adds
 * to the latest one. Names, ids and attributes go into the XML unescaped, so a caller must pass
 * text that is valid there.
 */
#include "support/package_builder.h"

#include <stdexcept>

#include "platform/crypto.h"
#include "platform/encoding.h"
#include "platform/zip.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

// Takes only what std::string can append as a single argument, so a number has to go through
// std::to_string first.
template <class... Texts>
std::string Join(const Texts&... texts)
{
    std::string joined;
    (joined.append(texts), ...);
    return joined;
}

// CDATA lets conditions and values hold "<" and "&" as they are. The text must not contain "]]>",
// which would end the section.
std::string TextElement(std::string_view name, std::string_view text)
{
    return Join("<", name, "><![CDATA[", text, "]]></", name, ">");
}

}  // namespace

PackageBuilder& PackageBuilder::Info(std::string_view xml)
{
    m_info += xml;
    return *this;
}

PackageBuilder& PackageBuilder::Output(std::string_view id, std::string_view condition, std::string_view attributes)
{
    // The element stays open so that Content can still append to it; Configuration writes the
    // closing tag.
    m_outputs.push_back(Join("<output id='", id, "' ", attributes, ">", TextElement("condition", condition)));
    return *this;
}

PackageBuilder& PackageBuilder::Master(std::string_view id, std::string_view html, std::string_view condition)
{
    // The id "main" gives masterPage='main.html' and the file resources/dynamic/main.html; the two
    // names have to agree.
    return Output(id, condition, Join("masterPage='", id, ".html'"))
        .File(Join("resources/dynamic/", id, ".html"), html);
}

PackageBuilder& PackageBuilder::Content(std::string_view mode, std::string_view type, std::string_view position,
                                        std::string_view fileName, std::string_view bytes, std::string_view children)
{
    // A content needs an output to stand in, so a package that names none gets "main", without a
    // condition.
    if (m_outputs.empty())
        Output("main");
    m_outputs.back() += Join("<content fileName='", fileName, "' mode='", mode, "' type='", type, "' position='",
                             position, "'>", children, "</content>");
    return File(Join("resources/", mode, "/", fileName), bytes);
}

PackageBuilder& PackageBuilder::Html(std::string_view text)
{
    // The number of files so far makes the name: "body0.html" in an empty package, then
    // "body1.html". Files are never taken out of m_files, so a later call cannot get the same
    // number.
    return Content("dynamic", "html", "placeholder", Join("body", std::to_string(m_files.size()), ".html"), text);
}

PackageBuilder& PackageBuilder::Property(std::string_view id, std::string_view type, std::string_view value,
                                         std::string_view attributes)
{
    m_properties +=
        Join("<property id='", id, "' type='", type, "' ", attributes, ">", TextElement("value", value), "</property>");
    return *this;
}

PackageBuilder& PackageBuilder::File(const std::string& path, std::string_view bytes)
{
    // Copies the bytes, which may be a view of a caller's temporary.
    m_files[path] = bytes;
    return *this;
}

PackageBuilder& PackageBuilder::Without(const std::string& path)
{
    // Only noted here and applied in Files(), so it wins over File() whichever is called first,
    // and it can leave out Config.xml too.
    m_omitted.push_back(path);
    return *this;
}

std::string PackageBuilder::Configuration() const
{
    std::string xml = Join("<", m_root, " version='2.0'><info>", TextElement("name", m_name), m_info, "</info>");
    xml += "<outputs>";
    for (const std::string& output : m_outputs)
        xml += output + "</output>";
    return Join(xml, "</outputs><properties>", m_properties, "</properties></", m_root, ">");
}

std::map<std::string, std::string> PackageBuilder::Files() const
{
    std::map<std::string, std::string> files = m_files;
    // emplace does not replace an entry, so a Config.xml given through File() is kept in place of
    // the generated one.
    files.emplace("Config.xml", Configuration());
    for (const std::string& path : m_omitted)
        files.erase(path);
    return files;
}

CByteArray PackageBuilder::Zip() const
{
    CZipWriter zip;
    for (const auto& [path, bytes] : Files())
        zip.AddBytes(FromUtf8(path), AsBytes(bytes));
    return zip.Finish().value();
}

CString PackageBuilder::WriteZip(const TemporaryFolder& folder, std::u16string_view name) const
{
    return folder.Write(name, AsChars(Zip()));
}

CString PackageBuilder::WriteFolder(const TemporaryFolder& folder, std::u16string_view name) const
{
    for (const auto& [path, bytes] : Files())
        folder.Write(CString(name) + u'/' + FromUtf8(path), bytes);
    return folder.PathOf(name);
}

CMediaResource& PackageBuilder::AddTo(CQuestionnaire& questionnaire) const
{
    const auto resource = std::make_shared<CMediaResource>();
    resource->SetName(FromUtf8(m_name));
    resource->SetType(m_root == "page" ? ResourceType::PageTemplate : ResourceType::Control);
    resource->SetFile(Zip());
    // Needs the bytes from SetFile. It runs before the resource is added, so a package that does
    // not load leaves the questionnaire as it was.
    if (CString error; !resource->PrepareQmxObjectFromMemoryWithoutExtraction(&error))
        throw std::runtime_error(ToUtf8(error));
    questionnaire.AddResource(resource);
    // The id is read only after the questionnaire has taken the resource.
    resource->SetPortalId(resource->GetId());
    return *resource;
}

}  // namespace velto
