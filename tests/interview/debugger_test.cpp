/*
 * Checks how an interview reports errors to a debugger. With a window attached, reports are posted
 * and read after the objects they describe are gone; an error-storing interview keeps them as
 * records instead. A small window class turns each message it receives into a line of text, so
 * that order and content can be compared.
 */
#include <gtest/gtest.h>

#include "interview/debugger_messages.h"
#include "interview/entry_error.h"
#include "interview/masque_saisie_error_storing.h"
#include "platform/wnd.h"
#include "screens/dom_element.h"
#include "support/printers.h"

namespace velto {
namespace {

class Debugger : public CWnd {
public:
    CStringArray log;

protected:
    LRESULT WindowProc(uint32_t message, WPARAM first, LPARAM second) override
    {
        // A parameter holds a pointer to a string, which is copied into the log at once, so the
        // log does not depend on how long the report lives.
        const auto text = [](auto parameter) { return *reinterpret_cast<const CString*>(parameter); };
        if (message == DebugMessage::ImportError) {
            log.push_back(text(first) + u'/' + text(second));
        } else if (message == DebugMessage::InlineScriptError) {
            const auto& error = *reinterpret_cast<const DebugInlineScriptError*>(second);
            const CInternetPageState& state = error.pageState->Get();
            const int32_t page = dynamic_cast<const CDOMElement&>(*state.GetScreen()).GetQuestionId();
            log.push_back(Formatted(u"%s/%d/%d/%d", text(first), error.position, page, CountOf(*state.GetErrors())));
        } else {
            log.push_back(Formatted(u"%u", message));
        }
        return 0;
    }
};

TEST(InterviewDebugger, PostedReportsOutliveWhatTheyDescribe)
{
    Debugger debugger;
    CMasqueSaisie interview;
    // No window is set yet, so this report must leave no trace in the log.
    interview.SendODBCErrorImportToDebug(u"lost", u"");
    interview.SetDebugWindow(&debugger);
    interview.SendODBCErrorImportToDebug(u"error", u"query");
    {
        // Page, errors and state end with this block, before the messages are dispatched, so the
        // report itself has to keep alive what the window reads.
        CDOMElement page;
        page.SetQuestionId(9);
        EntryErrorList errors;
        errors.push_back(std::make_unique<CMasqueEntryError>());
        const CInternetPageState state(&errors, nullptr, &page, nullptr, nullptr, nullptr, nullptr);
        interview.SendInlineScriptErrorToDebug(u"caption", 1, 2, 3, 4, &state);
    }
    EXPECT_EQ(debugger.log, CStringArray{u"1118"});
    DispatchMessages();
    EXPECT_EQ(debugger.log, (CStringArray{u"1118", u"error/query", u"caption/4/9/1"}));
}

TEST(InterviewDebugger, AnErrorStoringInterviewKeepsItsReports)
{
    CMasqueSaisieErrorStoring interview(nullptr);
    interview.SendODBCErrorImportToDebug(u"error", u"query");
    interview.SendScriptRunTimeErrorToDebug(u"script", 7);
    interview.SendForcedCompletionError(ForcedCompletionState::NoSave, ForcedCompletionState::Complete);

    const auto& errors = interview.GetErrors();
    // Three reports go in and two records come out: the forced completion from NoSave to Complete
    // adds none.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(std::tuple(static_cast<int>(errors[0].kind), errors[0].text, errors[0].detail, errors[0].code),
              std::tuple(10, CString(u"query"), CString(u"error"), -1));
    EXPECT_EQ(std::tuple(static_cast<int>(errors[1].kind), errors[1].code, errors[1].start), std::tuple(6, 7, -1));
}

}  // namespace
}  // namespace velto
