#include "library.h"

#include <gmock/gmock.h>

#include <utility>

#include "foundation/objet.h"
#include "interview-script/masque_qmx_language.h"
#include "interview-script/masque_web_service_language.h"
#include "platform/collections.h"
#include "platform/wnd.h"
#include "questionnaire/questionnaire.h"
#include "support/printers.h"
#include "support/script_checks.h"

namespace velto {
namespace {

/// The message boxes of one life of the library, with start-up and shut-down each asked for twice.
CStringArray MessagesOfAttaching(const std::optional<HostIdentity>& host)
{
    CStringArray messages;
    DetachLibrary();
    MessageBoxHook previous = SetMessageBoxHook([&](const CString& text, uint32_t) {
        messages.push_back(text);
        return IDOK;
    });
    AttachLibrary(host);
    AttachLibrary(host);
    DetachLibrary();
    DetachLibrary();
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
    EXPECT_THAT(MessagesOfAttaching(HostIdentity{otherBuild, u"velto"}), testing::IsEmpty());
    EXPECT_THAT(MessagesOfAttaching(HostIdentity{otherBuild, u"Velto&Trinor"}), testing::IsEmpty());

    const CStringArray messages = MessagesOfAttaching(HostIdentity{otherBuild, u"Velto & Trinor"});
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
    EXPECT_THAT(first, testing::Each(testing::Gt(0U)));
    EXPECT_EQ(keywordCountsOfOneLife(), first);
}

}  // namespace
}  // namespace velto
