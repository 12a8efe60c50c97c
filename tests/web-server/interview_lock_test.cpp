/*
 * Tests how the lock on an interview follows the holder objects that take it, through copies,
 * reassignment and destruction, and what is logged on the way. A test locks on its own thread and
 * probes from a second one, since the owning thread could simply lock again. The last test takes
 * no lock and checks how a cached screen counts as use.
 */
#include <future>

#include "server_fixture.h"

namespace velto {
namespace {

using testing::ElementsAre;

class InterviewLock : public ServerTest {
protected:
    InterviewLock() : first(Make(1)), second(Make(2)) {}

    WebInterviewPtr Make(int32_t number)
    {
        // The call for first starts the server; the call for second finds host set and reuses it,
        // so both interviews belong to one host.
        MemoryHost& server = host ? *host : Serve();
        return server.CreateMasque(server.GetSurvey(), number, CreationKind::StartSurvey);
    }

    static CLockedMasqueVirtualPtr LockedTwice(const WebInterviewPtr& interview)
    {
        CLockedMasqueVirtualPtr holder;
        holder.SetMasque(interview);
        EXPECT_TRUE(holder.Lock(u"test", 1, 0) && holder.Lock(u"test", 2, 0));
        return holder;
    }

    static bool IsFreeForOtherThreads(const WebInterviewPtr& interview)
    {
        const auto tryLock = [&] {
            CLockedMasqueVirtualPtr holder;
            holder.SetMasque(interview);
            return holder.Lock(u"other", 1, 1);
        };
        // A deferred call would run inside get() on the caller's thread, where another lock
        // succeeds, and a held interview would look free. The probe's holder dies with the lambda,
        // so a lock it gains is gone before get() returns.
        return std::async(std::launch::async, tryLock).get();
    }

    const WebInterviewPtr first;
    const WebInterviewPtr second;
};

TEST_F(InterviewLock, LastsUntilTheLastHolderHasGone)
{
    {
        CLockedMasqueVirtualPtr holder = LockedTwice(first);
        {
            const CLockedMasqueVirtualPtr copy = holder;
            CLockedMasqueVirtualPtr assigned;
            assigned = holder;
        }
        // The copy and the assigned holder have gone without releasing anything. The count goes
        // from 2 to 1 with the Unlock and back to 2 with the Lock, so the destructor has two locks
        // to give back.
        EXPECT_FALSE(IsFreeForOtherThreads(first));
        holder.Unlock(u"test", 3);
        EXPECT_FALSE(IsFreeForOtherThreads(first));
        holder.Lock(u"test", 4, 0);
    }
    EXPECT_TRUE(IsFreeForOtherThreads(first));
}

TEST_F(InterviewLock, EndsWhenTheHolderTakesAnotherInterview)
{
    CLockedMasqueVirtualPtr holder = LockedTwice(first);
    holder.SetMasque(first);
    EXPECT_FALSE(IsFreeForOtherThreads(first));
    holder = LockedTwice(second);
    EXPECT_TRUE(IsFreeForOtherThreads(first));
    EXPECT_FALSE(IsFreeForOtherThreads(second));
    // Releases both locks on second but takes none on first, so both interviews end up free.
    holder.SetMasque(first);
    EXPECT_TRUE(IsFreeForOtherThreads(second));
    EXPECT_TRUE(IsFreeForOtherThreads(first));
}

/// Keeps the lines that its holders write to its full log.
class LoggedInterview : public CHttpMasqueSaisie {
public:
    using CHttpMasqueSaisie::CHttpMasqueSaisie;

    CString GetLogDescription() const override { return {}; }
    CString GetDoInterviewQuery(CHttpInputVirtual&, CHttpOutputVirtual&) const override { return {}; }
    void WriteToFullLog(const CString& line, const CString& /*text*/) const override { log.push_back(line); }

    mutable CStringArray log;
};

TEST_F(InterviewLock, WritesEveryLockAndUnlockToTheFullLog)
{
    const auto interview = std::make_shared<LoggedInterview>(&host->GetSurvey(), 7);
    {
        CLockedMasqueVirtualPtr holder;
        // Without an interview there is nowhere to log, so the expected lines begin with the early
        // unlock.
        holder.Unlock(u"empty", 1);
        holder.SetMasque(interview);
        holder.Unlock(u"early", 2);
        holder.Lock(u"a", 3, 0);
        holder.Lock(u"b", 4, 0);
        EXPECT_FALSE(IsFreeForOtherThreads(interview));
        holder.Unlock(u"c", 5);
    }
    const CString end = u"(CLockedMasqueVirtualPtr::~CLockedMasqueVirtualPtr,396)";
    EXPECT_THAT(interview->log, ElementsAre(u"Unlock masque seed:7 - Unlocking already unlocked masque (early,2)",
                                            u"Lock masque seed:7 - first lock success (a,3)",
                                            u"Lock masque seed:7 - current nr of locks after new lock:2 (b,4)",
                                            u"Lock masque seed:7 - first lock failed (other,1)",
                                            u"Unlock masque seed:7 - current nr of locks before unlock: 2 (c,5)",
                                            u"Unlock masque seed:7 - current nr of locks before unlock: 1 " + end,
                                            u"Unlock masque seed:7 - unlock last lock success " + end));
}

TEST_F(InterviewLock, CountsACachedScreenAsUse)
{
    first->SetInUse(true);
    EXPECT_FALSE(first->HasCachedScreen());
    first->SetInUse(false);
    EXPECT_FALSE(first->IsInUse());
    // The flag was cleared above, so IsInUse holds through the cached screen alone.
    first->SetCachedScreen(u"<html/>", "");
    EXPECT_TRUE(first->HasCachedScreen());
    EXPECT_TRUE(first->IsInUse());
    EXPECT_FALSE(first->IsInUseInSpiteOfCache());
}

}  // namespace
}  // namespace velto
