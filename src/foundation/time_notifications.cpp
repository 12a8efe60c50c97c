#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/time_tools.h"
#include "platform/time_change_watch.h"
#include "platform/wnd.h"

namespace velto {
namespace {

constexpr uintptr_t kSettleTimer = 123;
constexpr std::chrono::milliseconds kSettleDelay(500);

/// The windows and threads to notify, each with its message. The owner does the locking.
class Registrants {
public:
    bool IsEmpty() const { return m_windows.empty() && m_threads.empty(); }

    /// The thread counts only when there is no window. The message 0 removes the entry.
    void Set(HWND window, uint32_t thread, uint32_t message)
    {
        if (window != HWND{}) {
            m_windows.erase(window);
            if (message != 0 && IsWindow(window))
                m_windows[window] = message;
        } else if (thread != 0) {
            m_threads.erase(thread);
            if (message != 0)
                m_threads[thread] = message;
        }
    }

    /// Drops those that no longer exist.
    void Notify()
    {
        std::erase_if(m_windows, [](const auto& entry) { return !PostMessage(entry.first, entry.second); });
        std::erase_if(m_threads, [](const auto& entry) { return !PostThreadMessage(entry.first, entry.second); });
    }

private:
    std::map<HWND, uint32_t> m_windows;
    std::map<uint32_t, uint32_t> m_threads;
};

/// Hears of changes of the system time, lets them settle and passes them on. Its window, and the watch that tells it
/// of the changes, exist only while somebody is registered.
class CTimeChangeWnd : public CWnd {
public:
    static CTimeChangeWnd& Instance()
    {
        static CTimeChangeWnd window;
        return window;
    }

    void SetCallback(void (*callback)())
    {
        const std::scoped_lock lock(m_mutex);
        m_callback = callback;
        CreateOrDestroy();
    }

    void Register(HWND window, uint32_t thread, uint32_t message)
    {
        const std::scoped_lock lock(m_mutex);
        m_registrants.Set(window, thread, message);
        CreateOrDestroy();
    }

protected:
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMECHANGE && !m_timerPending.exchange(true))
            SetTimer(kSettleTimer, kSettleDelay);
        else if (message == WM_TIMER)
            ReportChange();
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CTimeChangeWnd() = default;

    void CreateOrDestroy()
    {
        const bool isWanted = m_callback || !m_registrants.IsEmpty();
        // A window also ends with the thread that made it.
        if (!isWanted || !IsWindow(GetSafeHwnd())) {
            m_watch.reset();
            DestroyWindow();
            m_timerPending = false;
        }
        if (isWanted && !m_watch) {
            Create();
            m_watch = std::make_unique<CSystemTimeWatch>(GetSafeHwnd());
        }
    }

    void ReportChange()
    {
        KillTimer(kSettleTimer);
        m_timerPending = false;
        CTimeTools::UpdateTimeZoneInfo();
        if (const auto callback = m_callback.load())
            callback();
        const std::scoped_lock lock(m_mutex);
        m_registrants.Notify();
    }

    std::mutex m_mutex;
    std::unique_ptr<CSystemTimeWatch> m_watch;
    Registrants m_registrants;
    std::atomic<void (*)()> m_callback = nullptr;
    std::atomic<bool> m_timerPending = false;
};

std::mutex g_timeSyncMutex;
Registrants g_timeSyncRegistrants;

}  // namespace

bool CTimeTools::SetSystemTimeChangedMonitor(void (*callback)())
{
    CTimeChangeWnd::Instance().SetCallback(callback);
    return true;
}

bool CTimeTools::SetSystemTimeChangedMonitor(HWND window, uint32_t thread, uint32_t message)
{
    if ((window == HWND{}) == (thread == 0))
        return false;
    CTimeChangeWnd::Instance().Register(window, thread, message);
    return true;
}

void CTimeTools::SetTimeSyncChangeNotifier(HWND window, uint32_t thread, uint32_t message)
{
    const std::scoped_lock lock(g_timeSyncMutex);
    g_timeSyncRegistrants.Set(window, thread, message);
}

void CTimeTools::NotifyTimeSyncChanged()
{
    const std::scoped_lock lock(g_timeSyncMutex);
    g_timeSyncRegistrants.Notify();
}

}  // namespace velto
