/*
 * Loads, copies and measures the design packages of a resource, in the one place where the members
 * of the package classes are needed. Each public loader supplies a small `read` function for its
 * source, a package file, a folder or the held bytes, and LoadPackage attaches a new package, runs
 * the reader and words the failure. The `loadedFromDirectory` flag ties the loaders together: once
 * a folder load has set it, the file and memory loaders answer true without reading.
 */
#include <string_view>
#include <type_traits>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "model/media_resource.h"

namespace velto {
namespace {

// The code, the resource's name and path, the folder and the package's own text.
constexpr std::u16string_view kControlLoadFailure =
    u"Error %d while loading QMC control '%s' from path '%s' to directory '%s' : %s";
constexpr std::u16string_view kPageLoadFailure =
    u"Error %d while loading QMP page '%s' from path '%s' to directory '%s' : %s";

/// Replaces the package of the resource's type by a new one, which `read` fills.
template <class Reader>
bool LoadPackage(const CMediaResource& resource, std::shared_ptr<CQmcControl>& control, std::shared_ptr<CQmxPage>& page,
                 const CString& directory, CString* message, QmcErrorType& error, Reader read)
{
    // Not a package: nothing is attached, and `error` and `message` stay as the caller set them.
    if (!resource.IsQmx())
        return true;
    const bool isControl = resource.GetType() == ResourceType::Control;
    CString detail;
    // The new package takes its slot before it is read, so the former one is gone whatever the
    // outcome. Only the slot of the resource's own type changes.
    const QmcErrorType result = isControl ? read(*(control = std::make_shared<CQmcControl>()), detail)
                                          : read(*(page = std::make_shared<CQmxPage>()), detail);
    if (result == QmcErrorType::Success)
        return true;
    // Written on failure only, so a caller that inspects `error` must give it a starting value, as
    // the short forms do with `{}`.
    error = result;
    if (message) {
        message->Format(isControl ? kControlLoadFailure : kPageLoadFailure, result, resource.GetName(),
                        resource.GetPath(), directory, detail);
    }
    return false;
}

}  // namespace

void CMediaResource::SetControl(std::unique_ptr<CQmcControl> control)
{
    // Takes over ownership. A null pointer clears the control, and the page stays.
    m_control = std::move(control);
}

void CMediaResource::CopyPackages(const CMediaResource& other)
{
    m_control = other.m_control ? std::make_shared<CQmcControl>(*other.m_control) : nullptr;
    m_page = other.m_page ? std::make_shared<CQmxPage>(*other.m_page) : nullptr;
}

uint32_t CMediaResource::ControlMemoryUsage() const
{
    // Needs a loaded control; CalculateMemoryUsage checks for one before it calls.
    return m_control->CalculateMemoryUsage(false);
}

bool CMediaResource::PrepareQmxObject(const CString& directory, CString* message)
{
    QmcErrorType error{};
    return PrepareQmxObject(directory, message, error);
}

bool CMediaResource::PrepareQmxObject(const CString& directory, CString* message, QmcErrorType& error)
{
    const auto read = [&](auto& package, CString& detail) { return package.Read(GetPath(), true, directory, detail); };
    return m_settings.loadedFromDirectory || LoadPackage(*this, m_control, m_page, directory, message, error, read);
}

bool CMediaResource::PrepareQmxObjectFromDirectory(const CString& directory, CString* message)
{
    QmcErrorType error{};
    return PrepareQmxObjectFromDirectory(directory, message, error);
}

bool CMediaResource::PrepareQmxObjectFromDirectory(const CString& directory, CString* message, QmcErrorType& error)
{
    // Only the page's reader reports a detail, so a control's failure message ends with an empty
    // one. `directory` is not read here: it serves the message alone.
    const auto read = [&]<class Package>(Package& package, CString& detail) {
        if constexpr (std::is_same_v<Package, CQmxPage>)
            return package.ReadFromDirectory(GetPath(), detail);
        else
            return package.ReadFromDirectory(GetPath());
    };
    const bool loaded = LoadPackage(*this, m_control, m_page, directory, message, error, read);
    // A failure has replaced the package that the flag protected, so the other loaders may try again.
    if (IsQmx())
        m_settings.loadedFromDirectory = loaded;
    return loaded;
}

bool CMediaResource::PrepareQmxObjectFromMemory(const CString& directory, CString* message)
{
    QmcErrorType error{};
    return PrepareQmxObjectFromMemory(directory, message, error, !directory.IsEmpty());
}

bool CMediaResource::PrepareQmxObjectFromMemory(const CString& directory, CString* message, QmcErrorType& error,
                                                bool extract)
{
    const auto read = [&](auto& package, CString& detail) {
        // Without held bytes the reader gets a null pointer and size 0.
        return package.ReadFromMemory(GetName(), GetFile(), GetFileSize(), extract, directory, detail);
    };
    return m_settings.loadedFromDirectory || LoadPackage(*this, m_control, m_page, directory, message, error, read);
}

bool CMediaResource::PrepareQmxObjectFromMemoryWithoutExtraction(CString* message)
{
    return PrepareQmxObjectFromMemory(CString(), message);
}

}  // namespace velto
