/*
 * Passes messages and timer ticks between threads without a real window system. One process-wide
 * Desktop maps handles to window objects and thread numbers to queues, and a single mutex guards
 * it. Posting finds the queue of the window's thread, appends under the lock and wakes the waiter;
 * DispatchMessages, on the owning thread, takes messages one by one and runs the receiver with the
 * lock released. The mutex is not recursive, so code that holds it must not call receivers, hooks
 * or the public functions that lock it again.
 */
#include "platform/wnd.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/encoding.h"

namespace velto {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    std::chrono::milliseconds interval{};
    Clock::time_point due;
};

struct Queue {
    std::deque<MSG> messages;
    // Keyed by window and timer id, so setting the same pair again replaces the timer. When
    // several are due, the lowest handle goes first.
    std::map<std::pair<HWND, uintptr_t>, Timer> timers;
    std::condition_variable changed;
};

struct Window {
    // Not owned. The entry goes when the window is destroyed, which the destructor of CWnd sees
    // to.
    CWnd* object = nullptr;
    uint32_t thread = 0;
};

/// Every window and queue of the process. No receiver runs, and no payload is freed, under the lock.
struct Desktop {
    std::mutex mutex;
    std::map<HWND, Window> windows;
    std::map<uint32_t, std::unique_ptr<Queue>> queues;
    // Raised before use, so the first handle is 1 and 0 stays free for "no window". The thread
    // numbers work the same way.
    uint64_t lastHandle = 0;
    uint32_t lastThread = 0;
    MessageBoxHook messageBoxHook;

    // The caller must hold the mutex, here and in QueueOfWindow, and may use the result only while
    // the queue cannot go away. Null means that the thread has ended or was never registered.
    Queue* QueueOfThread(uint32_t thread)
    {
        const auto found = queues.find(thread);
        return found == queues.end() ? nullptr : found->second.get();
    }

    Queue* QueueOfWindow(HWND window)
    {
        const auto found = windows.find(window);
        return found == windows.end() ? nullptr : QueueOfThread(found->second.thread);
    }
};

Desktop& TheDesktop()
{
    // Never destroyed: threads and static windows may end after this file's own statics.
    static Desktop& desktop = *new Desktop;
    return desktop;
}

/// Gives a thread its queue for as long as it runs.
class ThreadRegistration {
public:
    ThreadRegistration()
    {
        Desktop& desktop = TheDesktop();
        const std::scoped_lock lock(desktop.mutex);
        m_id = ++desktop.lastThread;
        desktop.queues[m_id] = std::make_unique<Queue>();
    }

    ~ThreadRegistration()
    {
        Desktop& desktop = TheDesktop();
        std::unique_lock lock(desktop.mutex);
        const auto dropped = desktop.queues.extract(m_id);
        // The extracted queue is freed after this, so payload destructors run without the mutex
        // and may themselves post or destroy windows.
        lock.unlock();
    }

    uint32_t Id() const { return m_id; }

private:
    uint32_t m_id = 0;
};

// Moves from the message only on success. On failure the payload stays with the caller, who frees
// it after giving up the lock.
bool Enqueue(Queue* queue, MSG& message)
{
    if (!queue)
        return false;
    queue->messages.push_back(std::move(message));
    queue->changed.notify_one();
    return true;
}

// The message is a parameter, so it outlives the lock in the body, and a payload that could not be
// queued is freed unlocked.
bool PostToWindow(MSG message)
{
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    return Enqueue(desktop.QueueOfWindow(message.hwnd), message);
}

/// The next posted message, else that of a timer due by `now`.
std::optional<MSG> TakeMessage(Queue& queue, Clock::time_point now)
{
    if (!queue.messages.empty()) {
        MSG message = std::move(queue.messages.front());
        queue.messages.pop_front();
        return message;
    }
    for (auto& [key, timer] : queue.timers) {
        if (timer.due <= now) {
            // Counted from the present, so missed ticks are not made up: a 10 ms timer served 25
            // ms late gives one message, not two. The new time also lies beyond the caller's
            // `now`, which keeps one round of dispatching from serving the timer again.
            timer.due = Clock::now() + timer.interval;
            return MSG{key.first, WM_TIMER, key.second, 0, {}};
        }
    }
    return std::nullopt;
}

void WaitForMessage(Queue& queue, std::unique_lock<std::mutex>& lock, Clock::time_point deadline)
{
    // The wake time is worked out afresh on each pass, because a timer may have been set or killed
    // during the wait, and a wait can also end for no reason. With a deadline already reached it
    // returns without waiting.
    while (queue.messages.empty()) {
        Clock::time_point wake = deadline;
        for (const auto& entry : queue.timers)
            wake = std::min(wake, entry.second.due);
        if (wake <= Clock::now())
            return;
        queue.changed.wait_until(lock, wake);
    }
}

}  // namespace

CWnd::CWnd()
{
    Create();
}

CWnd::~CWnd()
{
    DestroyWindow();
}

void CWnd::Create()
{
    // Fetched before the lock is taken: a thread's first call registers it, which locks the same
    // mutex and would otherwise deadlock.
    const uint32_t thread = GetCurrentThreadId();
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    if (m_handle != HWND{})
        return;
    m_handle = HWND{++desktop.lastHandle};
    desktop.windows[m_handle] = {this, thread};
}

void CWnd::DestroyWindow()
{
    Desktop& desktop = TheDesktop();
    // Declared before the lock and so destroyed after it, which frees the payloads of the dropped
    // messages with the mutex released.
    std::deque<MSG> waiting;
    const std::scoped_lock lock(desktop.mutex);
    if (Queue* queue = desktop.QueueOfWindow(m_handle)) {
        std::erase_if(queue->timers, [this](const auto& timer) { return timer.first.first == m_handle; });
        // The messages of other windows and of the thread itself go back in their old order.
        waiting.swap(queue->messages);
        for (MSG& message : waiting) {
            if (message.hwnd != m_handle)
                queue->messages.push_back(std::move(message));
        }
    }
    // The handle is cleared under the same lock, so a second call finds no window and changes
    // nothing.
    desktop.windows.erase(std::exchange(m_handle, HWND{}));
}

HWND CWnd::GetSafeHwnd() const
{
    const std::scoped_lock lock(TheDesktop().mutex);
    return m_handle;
}

LRESULT CWnd::SendMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return GetSafeHwnd() == HWND{} ? 0 : WindowProc(message, wParam, lParam);
}

bool CWnd::PostMessage(uint32_t message, WPARAM wParam, LPARAM lParam, std::shared_ptr<void> payload)
{
    return PostToWindow({GetSafeHwnd(), message, wParam, lParam, std::move(payload)});
}

void CWnd::SetTimer(uintptr_t id, std::chrono::milliseconds interval)
{
    // An interval of zero would leave the timer due at every look, and waiting would never block.
    interval = std::max(interval, std::chrono::milliseconds(1));
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    if (Queue* queue = desktop.QueueOfWindow(m_handle)) {
        queue->timers[{m_handle, id}] = {interval, Clock::now() + interval};
        // Wakes a waiting owner so that it counts the new timer into its wake time.
        queue->changed.notify_one();
    }
}

void CWnd::KillTimer(uintptr_t id)
{
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    // A tick becomes a message only when it is taken, so no tick of this timer is left in the
    // queue.
    if (Queue* queue = desktop.QueueOfWindow(m_handle))
        queue->timers.erase({m_handle, id});
}

LRESULT CWnd::WindowProc(uint32_t, WPARAM, LPARAM)
{
    return 0;
}

bool IsWindow(HWND window)
{
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    return desktop.QueueOfWindow(window) != nullptr;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return PostToWindow({window, message, wParam, lParam, {}});
}

void BroadcastMessage(uint32_t message)
{
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    for (const auto& [handle, window] : desktop.windows) {
        // Made anew for each window, since queueing moves the message away. Windows whose thread
        // has ended are skipped, as they have no queue.
        MSG copy{handle, message, 0, 0, {}};
        Enqueue(desktop.QueueOfThread(window.thread), copy);
    }
}

uint32_t GetCurrentThreadId()
{
    // Built at the thread's first call and destroyed when the thread ends, which removes its
    // queue.
    thread_local const ThreadRegistration registration;
    return registration.Id();
}

bool PostThreadMessage(uint32_t thread, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    MSG posted{HWND{}, message, wParam, lParam, {}};
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    return Enqueue(desktop.QueueOfThread(thread), posted);
}

int DispatchMessages(std::chrono::milliseconds wait, const std::function<void(const MSG&)>& threadHandler)
{
    const uint32_t thread = GetCurrentThreadId();
    Desktop& desktop = TheDesktop();
    std::unique_lock lock(desktop.mutex);
    // The reference stays good while the lock is released below, because only the end of this very
    // thread removes its queue.
    Queue& queue = *desktop.QueueOfThread(thread);
    WaitForMessage(queue, lock, Clock::now() + wait);

    // Fixed for the whole round, so a timer is served at most once in it. Posted messages have no
    // such limit: those that receivers add meanwhile are delivered too.
    const Clock::time_point now = Clock::now();
    int count = 0;
    while (std::optional<MSG> message = TakeMessage(queue, now)) {
        // The lookup cannot fail: a message is queued only for a window that exists, and
        // destroying the window removes its messages under the same lock.
        CWnd* window = message->hwnd == HWND{} ? nullptr : desktop.windows.at(message->hwnd).object;
        lock.unlock();
        if (window)
            window->SendMessage(message->message, message->wParam, message->lParam);
        else if (threadHandler)
            threadHandler(*message);
        // Frees the payload before the lock is taken again.
        message.reset();
        ++count;
        lock.lock();
    }
    return count;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    Desktop& desktop = TheDesktop();
    const std::scoped_lock lock(desktop.mutex);
    return std::exchange(desktop.messageBoxHook, std::move(hook));
}

int AfxMessageBox(const CString& text, uint32_t style)
{
    Desktop& desktop = TheDesktop();
    std::unique_lock lock(desktop.mutex);
    // Copied so that it can run unlocked: a hook may post messages, dispatch them or replace
    // itself.
    const MessageBoxHook hook = desktop.messageBoxHook;
    lock.unlock();
    if (hook)
        return hook(text, style);
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
    return (style & MB_YESNO) ? IDNO : IDOK;
}

}  // namespace velto
