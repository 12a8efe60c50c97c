#include "platform/time_change_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/time_zone.h"

namespace velto {
namespace {

/// How often TZ is read again, since nothing tells of a change of the environment.
constexpr int kEnvironmentCheckMilliseconds = 1000;

/// The machine's zone name, which some readers take instead of the zone file.
constexpr const char* kMachineZoneName = "/etc/timezone";

/// Events that replace or rewrite a file of a watched folder.
constexpr uint32_t kFileEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }

    int Get() const { return m_descriptor; }

private:
    int m_descriptor;
};

std::optional<std::string> EnvironmentZone()
{
    const char* value = std::getenv("TZ");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

/// The files whose change changes the zone: the zone file in force and, when it is a link, the file that it leads
/// to, which an update of the zone data replaces.
std::vector<std::filesystem::path> ZoneFiles()
{
    std::vector<std::filesystem::path> files;
    const std::optional<std::string> file = ZoneFileInForce();
    if (!file)
        return files;
    files.emplace_back(*file);
    std::error_code error;
    if (std::filesystem::path target = std::filesystem::canonical(files.back(), error); !error && target != files[0])
        files.push_back(std::move(target));
    if (!EnvironmentZone())
        files.emplace_back(kMachineZoneName);
    return files;
}

/// Arms a timer that the kernel cancels whenever the clock is set. It is never meant to expire.
void ArmClockTimer(int timer)
{
    constexpr time_t kFarFuture = time_t{1} << 33;  // the year 2242
    itimerspec far{};
    far.it_value.tv_sec = kFarFuture;
    timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

}  // namespace

class CSystemTimeWatch::CWatcher {
public:
    explicit CWatcher(HWND window)
        : m_window(window),
          m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          m_clock(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK)),
          m_environment(EnvironmentZone())
    {
        if (m_clock.Get() >= 0)
            ArmClockTimer(m_clock.Get());
        WatchZoneFiles();
        if (m_stop.Get() < 0)
            return;
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Then nothing is told, as when the system offers no means of watching.
        }
    }

    CWatcher(const CWatcher&) = delete;
    CWatcher& operator=(const CWatcher&) = delete;

    ~CWatcher()
    {
        if (!m_thread.joinable())
            return;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_stop.Get(), &one, sizeof one);
        m_thread.join();
    }

private:
    /// Watches the folders of the zone files, since a file is mostly replaced rather than rewritten.
    void WatchZoneFiles()
    {
        m_zoneFiles.clear();
        m_files = Descriptor(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (m_files.Get() < 0)
            return;
        for (const std::filesystem::path& file : ZoneFiles()) {
            const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
            const int watch = inotify_add_watch(m_files.Get(), folder.c_str(), kFileEvents | IN_ONLYDIR);
            if (watch >= 0)
                m_zoneFiles.emplace(watch, file.filename().string());
        }
    }

    void Run()
    {
        for (;;) {
            std::array<pollfd, 3> waits = {
                {{m_stop.Get(), POLLIN, 0}, {m_clock.Get(), POLLIN, 0}, {m_files.Get(), POLLIN, 0}}};
            if (poll(waits.data(), waits.size(), kEnvironmentCheckMilliseconds) < 0 && errno != EINTR)
                return;
            if (waits[0].revents != 0)
                return;
            bool changed = false;
            if (waits[1].revents != 0)
                changed = ClockWasSet();
            if (waits[2].revents != 0)
                changed = ZoneFileChanged() || changed;
            if (std::optional<std::string> environment = EnvironmentZone(); environment != m_environment) {
                m_environment = std::move(environment);
                changed = true;
            }
            changed = OffsetHasMoved() || changed;
            if (changed) {
                WatchZoneFiles();
                PostMessage(m_window, WM_TIMECHANGE);
            }
        }
    }

    /// The zone's own rules move the offset at their transitions, and nothing announces those: so the offset in force
    /// is compared with the one that the zone was last read with, and each new difference is told once.
    bool OffsetHasMoved()
    {
        const std::optional<int> read = OffsetOfLastZoneReading();
        const int now = UtcOffsetAt(CTime::GetCurrentTime());
        if (!read || now == *read) {
            m_toldOffset.reset();
            return false;
        }
        const bool isNew = m_toldOffset != now;
        m_toldOffset = now;
        return isNew;
    }

    bool ClockWasSet()
    {
        uint64_t expirations = 0;
        if (read(m_clock.Get(), &expirations, sizeof expirations) >= 0 || errno != ECANCELED)
            return false;
        ArmClockTimer(m_clock.Get());
        return true;
    }

    bool ZoneFileChanged()
    {
        alignas(inotify_event) std::array<char, 4096> buffer;
        bool changed = false;
        for (;;) {
            const ssize_t length = read(m_files.Get(), buffer.data(), buffer.size());
            if (length <= 0)
                return changed;
            for (ssize_t at = 0; at < length;) {
                const auto& event = *reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // A lost event, or a folder that went away, may hide a change.
                if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0 ||
                    (event.len > 0 && m_zoneFiles.contains({event.wd, event.name})))
                    changed = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
    }

    HWND m_window;
    Descriptor m_stop;
    Descriptor m_clock;
    Descriptor m_files;
    std::set<std::pair<int, std::string>> m_zoneFiles;  ///< The watch of each folder, with the name watched in it.
    std::optional<std::string> m_environment;
    std::optional<int> m_toldOffset;  ///< The offset in force when a difference from the last reading was told.
    std::thread m_thread;
};

CSystemTimeWatch::CSystemTimeWatch(HWND window) : m_window(window), m_watcher(std::make_unique<CWatcher>(window)) {}

CSystemTimeWatch::~CSystemTimeWatch() = default;

}  // namespace velto
