#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/string.h"

namespace velto {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

/// Names a window, and may outlive it: no handle is used twice. `HWND{}` is no window.
enum class HWND : uint64_t {};

inline constexpr uint32_t WM_TIMECHANGE = 0x001E;
inline constexpr uint32_t WM_TIMER = 0x0113;

/// Packs the low 16 bits of two numbers into one message parameter.
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFF) | (static_cast<uint32_t>(high) << 16));
}

struct MSG {
    HWND hwnd{};  ///< None for a message to a thread.
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<void> payload;  ///< Owns what the parameters point to.
};

/// A receiver of messages inside the process; nothing is drawn. A host derives from it and overrides WindowProc.
///
/// A window exists from its construction and belongs to the thread that made it. Posted messages and timers wait in
/// that thread's queue until it calls DispatchMessages. Any thread may post; only the owner may delete the object
/// while messages can still be dispatched to it.
class CWnd {
public:
    CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    /// Drops the handle, the timers and the waiting messages.
    void DestroyWindow();
    /// Gives a destroyed window a new handle, on the calling thread.
    void Create();
    HWND GetSafeHwnd() const;

    /// Runs WindowProc at once, on the calling thread.
    LRESULT SendMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    /// Queues the message; false when the window or its thread is gone. The payload is kept until the message has
    /// been handled or dropped, so the parameters may point into it and the receiver frees nothing.
    bool PostMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0, std::shared_ptr<void> payload = {});

    /// WM_TIMER arrives at every interval, with the id as its first parameter, until the timer is killed.
    void SetTimer(uintptr_t id, std::chrono::milliseconds interval);
    void KillTimer(uintptr_t id);

protected:
    virtual LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);

private:
    HWND m_handle{};
};

bool IsWindow(HWND window);
bool PostMessage(HWND window, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Posts to every window. This is how a host reports WM_TIMECHANGE.
void BroadcastMessage(uint32_t message);

/// Names the calling thread's queue; never 0, and never used for another thread.
uint32_t GetCurrentThreadId();
/// False when the thread has ended.
bool PostThreadMessage(uint32_t thread, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

/// Delivers the calling thread's waiting messages and due timers, after waiting up to `wait` for the first, and
/// answers how many there were. Messages to the thread itself go to the handler.
int DispatchMessages(std::chrono::milliseconds wait = {}, const std::function<void(const MSG&)>& threadHandler = {});

/// Buttons and icons of a message box, and its answers.
inline constexpr uint32_t MB_OK = 0;
inline constexpr uint32_t MB_YESNO = 4;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_DEFAULT_DESKTOP_ONLY = 0x20000;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

using MessageBoxHook = std::function<int(const CString& text, uint32_t style)>;

/// Sets what shows message boxes and returns the hook before it. Without one they go to standard error.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

/// Shows a text to the user. Without a hook the answer is IDOK, or IDNO to a question.
int AfxMessageBox(const CString& text, uint32_t style = MB_OK);

}  // namespace velto
