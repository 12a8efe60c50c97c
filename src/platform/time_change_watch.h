#pragma once

#include <memory>

#include "platform/wnd.h"

namespace velto {

/// Tells one window, with WM_TIMECHANGE, whenever the system's time changes under the process: the clock is set, the
/// zone file in force is replaced or rewritten (the machine's, or the one that TZ names), TZ itself changes, or the
/// zone's offset moves at one of its transitions, such as the start of daylight saving time. A change of TZ or of the
/// offset is noticed within a second; the others as they happen. One change may give several messages.
///
/// The watch runs on a thread of its own from construction to destruction; the messages are posted, so the window's
/// own thread handles them. When the system refuses the means of watching, fewer changes or none are told.
class CSystemTimeWatch {
public:
    explicit CSystemTimeWatch(HWND window);
    CSystemTimeWatch(const CSystemTimeWatch&) = delete;
    CSystemTimeWatch& operator=(const CSystemTimeWatch&) = delete;
    ~CSystemTimeWatch();

    HWND Window() const { return m_window; }

private:
    class CWatcher;

    HWND m_window;
    std::unique_ptr<CWatcher> m_watcher;
};

}  // namespace velto
