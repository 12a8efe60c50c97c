#include "library.h"

#include <gmock/gmock.h>

#include <utility>

#include "platform/collections.h"
#include "platform/wnd.h"
#include "support/printers.h"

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

}  // namespace
}  // namespace velto
