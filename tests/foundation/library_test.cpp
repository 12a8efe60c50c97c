/*
 * Attaches and detaches the library several times in one process and checks what each life shows
 * or leaves behind: version warnings, class lookup by name, keyword tables and a pending HTTP
 * query. The attached state is shared by the whole process, so a test that attaches also detaches
 * before it ends. Warnings are caught through the message box hook, and the pending query runs
 * against a loopback server that holds its reply back until the detach is over.
 */
#include "library.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/objet.h"
#include "interview-script/masque_qmx_language.h"
#include "interview-script/masque_web_service_language.h"
#include "platform/collections.h"
#include "platform/wnd.h"
#include "questionnaire/questionnaire.h"
#include "support/loopback_http_server.h"
#include "support/printers.h"
#include "support/script_checks.h"

namespace velto {
namespace {

/// The message boxes of one life of the library, with start-up and shut-down each asked for twice.
CStringArray MessagesOfAttaching(const std::optional<HostIdentity>& host)
{
    CStringArray messages;
    // Starts from the detached state whatever ran earlier; otherwise the first attach below could
    // count as a repeat and show nothing.
    DetachLibrary();
    MessageBoxHook previous = SetMessageBoxHook([&](const CString& text, uint32_t) {
        messages.push_back(text);
        return IDOK;
    });
    AttachLibrary(host);
    AttachLibrary(host);
    DetachLibrary();
    DetachLibrary();
    // The hook refers to the local messages, so it has to be replaced before this function
    // returns.
    SetMessageBoxHook(std::move(previous));
    return messages;
}

TEST(Library, WarnsOnlyTheSuitesOwnProgramsOfAnotherBuild)
{
    ProgramVersion otherRevision = GetLibraryVersion();
    ++otherRevision.revision;
    const ProgramVersion otherBuild = {905, 6, 2, 10};

    EXPECT_THAT(MessagesOfAttaching(std::nullopt), testing::IsEmpty());
    EXPECT_THAT(MessagesOfAttaching(HostIdentity{otherRevision, u"Velto"}), testing::IsEmpty());
    // The host name must match to the letter: velto and Velto&Trinor stay silent with the very
    // version for which Velto & Trinor warns below.
    EXPECT_THAT(MessagesOfAttaching(HostIdentity{otherBuild, u"velto"}), testing::IsEmpty());
    EXPECT_THAT(MessagesOfAttaching(HostIdentity{otherBuild, u"Velto&Trinor"}), testing::IsEmpty());

    const CStringArray messages = MessagesOfAttaching(HostIdentity{otherBuild, u"Velto & Trinor"});
    // Two attaches give one box, so the repeated call must not warn again.
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_THAT(ToUtf8(messages[0]),
                testing::MatchesRegex("The version number of '/.*test-foundation' \\(905.6.2.10\\) is different then "
                                      "the version of '/.*libVelCmn.*\nPlease upgrade to the latest version."));
}

TEST(Library, CreatesEveryDataClassFromItsStoredName)
{
    for (const std::string_view name :
         {"CDOMElement", "CEcran", "CElement", "CFiltre", "CGenerationSettings", "CLanguage", "CMasqueSaisie",
          "CMediaResource", "CModalite", "CObjet", "CQuestion", "CQuestionClass", "CReponse", "CRevision",
          "CScreenGroup", "CSemiOpen", "CSurveyTag", "CVersion"}) {
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
        ASSERT_TRUE(runtimeClass) << name;
        const std::unique_ptr<CObject> object = runtimeClass->CreateObject();
        ASSERT_TRUE(dynamic_cast<CObjet*>(object.get())) << name;
        // The object must lead back to the same class record, not merely to one of the same name.
        EXPECT_EQ(object->GetRuntimeClass(), runtimeClass) << name;
    }
}

TEST(Library, BuildsTheKeywordTablesAgainAfterADetach)
{
    const auto keywordCountsOfOneLife = [] {
        AttachLibrary();
        const CQuestionnaire survey;
        EXPECT_EQ(Evaluate(u"Abs(-2)"), u"2");
        const std::vector<size_t> counts = {
            CMasqueLanguage(survey, 0).GetKeywordMap().GetEntries().size(),
            CMasqueRWLanguage(survey, 0).GetKeywordMap().GetEntries().size(),
            CMasqueWebServiceLanguage(survey, 0).GetKeywordMap().GetEntries().size(),
            CMasqueQmxLanguage(survey, 0).GetKeywordMap().GetEntries().size(),
        };
        DetachLibrary();
        return counts;
    };
    const std::vector<size_t> first = keywordCountsOfOneLife();
    // Without this check two lives with empty tables would compare equal and pass.
    EXPECT_THAT(first, testing::Each(testing::Gt(0U)));
    EXPECT_EQ(keywordCountsOfOneLife(), first);
}

/// An asynchronous web-service call may still be under way when the host detaches; it must end as it would have.
TEST(Library, LetsAQueryThatIsUnderWayEndAfterADetach)
{
    std::promise<void> detached;
    std::shared_future<void> detachedFuture = detached.get_future().share();
    std::promise<void> arrived;
    CLoopbackHttpServer server([&](const ReceivedHttpRequest& request) {
        if (request.target == "/slow") {
            // A promise can be set only once, so the second query at the end asks for another
            // target and skips this branch.
            arrived.set_value();
            detachedFuture.wait();
        }
        return HttpResponseBytes(200, "done");
    });

    AttachLibrary();
    bool succeeded = false;
    std::thread call([&] {
        CHTTPClient client;
        succeeded = client.Query(server.Url(u"/slow"));
    });
    arrived.get_future().wait();
    // The handler is still waiting at this point, so the detach surely falls between the request
    // and its reply.
    DetachLibrary();
    detached.set_value();
    // Joining orders the thread's write to succeeded before the read below, which is why a plain
    // bool is enough.
    call.join();
    EXPECT_TRUE(succeeded);

    AttachLibrary();
    EXPECT_TRUE(CHTTPClient().Query(server.Url(u"/again")));
    DetachLibrary();
}

}  // namespace
}  // namespace velto
