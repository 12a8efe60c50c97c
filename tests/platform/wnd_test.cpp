/*
 * Checks that sent messages run at once while posted ones and timers wait for DispatchMessages,
 * and that pending messages go when their window does. Message boxes are written to standard error
 * unless a hook answers them.
 */
#include "platform/wnd.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;

struct Recorder : CWnd {
    LRESULT WindowProc(uint32_t message, WPARAM, LPARAM) override
    {
        messages.push_back(message);
        // An unusual result, to show that SendMessage returns what the window procedure gave.
        return 7;
    }
    std::vector<uint32_t> messages;
};

TEST(Messages, SentOnesArriveAtOnceAndPostedOnesWhenDispatched)
{
    Recorder window;
    // The join ensures that 1117 is already queued when 1118 is sent, yet 1118 must arrive first.
    std::thread([&window] { window.PostMessage(1117); }).join();
    EXPECT_EQ(window.SendMessage(1118), 7);
    window.SetTimer(1, 1ms);
    while (window.messages.size() < 3)
        DispatchMessages(1s);
    EXPECT_EQ(window.messages, (std::vector<uint32_t>{1118, 1117, WM_TIMER}));
}

TEST(Messages, AreDroppedWithTheirWindowOrThread)
{
    const auto payload = std::make_shared<int>();
    HWND handle{};
    {
        Recorder window;
        handle = window.GetSafeHwnd();
        window.PostMessage(1110, 0, 0, payload);
        // The queued message shares ownership of the payload until the window is destroyed.
        EXPECT_EQ(payload.use_count(), 2);
    }
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_FALSE(PostMessage(handle, 1110));
    EXPECT_EQ(DispatchMessages(), 0);

    uint32_t thread = 0;
    std::thread([&thread] { thread = GetCurrentThreadId(); }).join();
    EXPECT_FALSE(PostThreadMessage(thread, 1110));
}

TEST(MessageBox, GoesToStandardErrorUntilAHookTakesIt)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox(u"Disk é full", MB_ICONERROR), IDOK);
    // With no hook to ask, a yes-or-no question is answered with no.
    EXPECT_EQ(AfxMessageBox(u"Go on?", MB_YESNO), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk é full\nGo on?\n");

    const MessageBoxHook previous = SetMessageBoxHook([](const CString&, uint32_t) { return IDYES; });
    EXPECT_EQ(AfxMessageBox(u"Go on?", MB_YESNO), IDYES);
    SetMessageBoxHook(previous);
}

}  // namespace
}  // namespace velto
