/*
 * Sets up and tears down the process-wide state behind the library: time-zone data, the HTTP
 * client's global state and the keyword tables of the script languages. Attaching and detaching
 * take the same mutex and test the same flag, so they cannot overlap, and a detach without an
 * earlier attach does nothing. The version check runs only during an attach that does real work
 * and only for a host that identifies itself.
 */
#include "library.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/time_tools.h"
#include "interview-script/masque_qmx_language.h"
#include "interview-script/masque_rw_language.h"
#include "interview-script/masque_web_service_language.h"
#include "platform/collections.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/wnd.h"

namespace velto {

namespace {

constexpr std::u16string_view kOwnCompanyNames[] = {
    u"Velto", u"Quandel", u"Trinor", u"Velto & Quandel", u"Velto & Trinor", u"Quandel & Velto", u"Trinor & Velto",
};

std::mutex attachMutex;
bool isAttached = false;

CString VersionText(const ProgramVersion& version)
{
    return Formatted(u"%u.%u.%u.%u", version.major, version.minor, version.build, version.revision);
}

CString HostPath()
{
    // With an error code, a link that cannot be read gives an empty path instead of an exception,
    // so the warning is still shown.
    std::error_code error;
    return FromUtf8(std::filesystem::read_symlink("/proc/self/exe", error).native());
}

CString LibraryPath()
{
    // The array serves only as an address inside this module, from which dladdr finds the file
    // that was loaded.
    Dl_info module{};
    return dladdr(kOwnCompanyNames, &module) ? AbsolutePath(FromUtf8(module.dli_fname)) : CString();
}

void WarnOfOtherVersion(const HostIdentity& host)
{
    const ProgramVersion own = GetLibraryVersion();
    const bool isSameBuild =
        host.version.major == own.major && host.version.minor == own.minor && host.version.build == own.build;
    if (isSameBuild || IndexOf(kOwnCompanyNames, host.companyName) < 0)
        return;
    AfxMessageBox(Formatted(u"The version number of '%s' (%s) is different then the version of '%s' (%s).\n"
                            u"Please upgrade to the latest version.",
                            HostPath(), VersionText(host.version), LibraryPath(), VersionText(own)),
                  MB_OK | MB_ICONINFORMATION | MB_DEFAULT_DESKTOP_ONLY);
}

}  // namespace

ProgramVersion GetLibraryVersion()
{
    // The revision is not given and stays 0, so the warning shows the library's version with a
    // last part of 0.
    return {VELTO_VERSION_MAJOR, VELTO_VERSION_MINOR, VELTO_VERSION_BUILD};
}

void AttachLibrary(const std::optional<HostIdentity>& host)
{
    const std::lock_guard lock(attachMutex);
    if (isAttached)
        return;
    CTimeTools::UpdateTimeZoneInfo();
    if (host)
        WarnOfOtherVersion(*host);
    // Neither failure stops start-up: the calls that need them fail by themselves.
    CHTTPClient::AcquireGlobalState();
    CTimeTools::LoadTimeZonesFromResources();
    isAttached = true;
}

void DetachLibrary()
{
    const std::lock_guard lock(attachMutex);
    // Reads and clears the flag in one step, so a repeated detach cannot release the HTTP client's
    // state twice.
    if (!std::exchange(isAttached, false))
        return;
    CHTTPClient::ReleaseGlobalState();
    CVeltoLanguage::FreeKeywords();
    CMasqueLanguage::FreeKeywords();
    CMasqueRWLanguage::FreeKeywords();
    CMasqueWebServiceLanguage::FreeKeywords();
    CMasqueQmxLanguage::FreeKeywords();
}

}  // namespace velto
