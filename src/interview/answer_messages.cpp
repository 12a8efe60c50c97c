/*
 * Produces the texts shown to the respondent for message codes, and the errors that carry them.
 * GetMessageText picks the raw text, ComposeErrorMessage fills in the caption and the arguments,
 * and FinishMessage translates and escapes the result for the page. The WriteErrorMessage forms
 * and CreateError are entrances to that path with different numbers of arguments. WriteMessage
 * takes a shorter one for messages tied to no particular question. Stable key names for the codes
 * are kept in a table here for the JSON form of an error.
 */
#include "foundation/string_table.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "script/velto_language.h"

namespace velto {

namespace {

struct MessageKey {
    MessageCode::Code code;
    // A view is enough, since the rows point to string literals, which live as long as the
    // program.
    std::u16string_view key;
};

// Stored scripts use these names, misspellings included.
constexpr MessageKey kMessageKeys[] = {
    {MessageCode::AnswerExpected, u"expected_0_answer"},
    {MessageCode::OnlyOneAnswer, u"expected_0_only_one_answer"},
    {MessageCode::NotNumeric, u"expected_0_numeric"},
    {MessageCode::NotBetween, u"expected_0_between_1_2"},
    {MessageCode::BelowMinimum, u"expected_0_greather_than_1"},
    {MessageCode::AboveMaximum, u"expected_0_lower_than_1"},
    {MessageCode::TooManyAnswers, u"expected_0_only_1_answer"},
    {MessageCode::UnexpectedAnswer, u"unexpected_0_1_answer"},
    {MessageCode::Specify, u"specify"},
    {MessageCode::RankOutOfRange, u"expected_0_ranking_between_one_1"},
    {MessageCode::RankMissing, u"expected_0_rank_1"},
    {MessageCode::RankRepeated, u"expected_0_rank_1_once"},
    {MessageCode::Other, u"other"},
    {MessageCode::New, u"new"},
    {MessageCode::OtherSpecify, u"other_specify"},
    {MessageCode::DontKnow, u"dont_know"},
    {MessageCode::SemiOpenExpected, u"expected_0_semi_open"},
    {MessageCode::NoDecimals, u"expected_0_no_decimal"},
    {MessageCode::DateExpected, u"expected_0_date"},
    {MessageCode::TimeExpected, u"expected_0_time"},
    {MessageCode::QuotaClosed, u"quota_closed_0"},
    {MessageCode::TooFewAnswers, u"expected_0_at_least_1_answer"},
    {MessageCode::SingleExpected, u"expected_0_answer_single"},
    {MessageCode::MultipleExpected, u"expected_0_answer_multiple"},
    {MessageCode::SingleExpectedInRow, u"expected_0_answer_single_grid_row"},
    {MessageCode::SingleExpectedInColumn, u"expected_0_answer_single_grid_column"},
    {MessageCode::MultipleExpectedInRow, u"expected_0_answer_multiple_grid_row"},
    {MessageCode::MultipleExpectedInColumn, u"expected_0_answer_multiple_grid_column"},
    {MessageCode::OpenExpected, u"expected_0_answer_open_ended"},
    {MessageCode::PageIncomplete, u"expected_answer_at_least"},
    {MessageCode::ContinueLeftOff, u"continue_left_off"},
    {MessageCode::Next, u"next"},
    {MessageCode::Previous, u"previous"},
    {MessageCode::StartSurvey, u"start_survey"},
    {MessageCode::Submit, u"submit"},
    {MessageCode::PictureSee, u"picture_see"},
    {MessageCode::PictureEnlarge, u"picture_enlarge"},
    {MessageCode::PictureClose, u"picture_close"},
    {MessageCode::PercentCompleted, u"interview_0_percent_completed"},
    {MessageCode::ExclusiveWithOthers, u"unexpected_0_1_answer_with_others"},
};

// The number of a table string is (language + 10) * 100 + code: language 2 and code 7 give 1207. A
// code of 100 or more would fall into the block of the next language.
constexpr uint32_t kFirstMessageBlock = 10;
constexpr uint32_t kMessagesPerBlock = 100;

}  // namespace

CString CMasqueEntryError::ToJson() const
{
    CString json = u"{" + CVeltoLanguage::AddJSONProperty(u"fromQuestion", m_position);
    json += u"," + CVeltoLanguage::AddJSONProperty(u"message", m_message);
    json += u"," + CVeltoLanguage::AddJSONProperty(u"id", int{m_code});
    // A routing error takes its message from the questionnaire and has no row in kMessageKeys, so
    // the key is left out and a reader must not expect it in every error.
    if (m_code != MessageCode::Routing)
        json += u"," + CVeltoLanguage::AddJSONProperty(u"key", CMasqueSaisie::FromErrorCodeToKey(m_code));
    return json + u"," + CVeltoLanguage::AddJSONProperty(u"blocking", m_blocking) + u"}";
}

CString CMasqueSaisie::FromErrorCodeToKey(int16_t code)
{
    // Custom codes are numbered from 1 in their key: FirstCustom itself gives "custom_message_1".
    // They are worked out here and need no row in the table.
    if (code >= MessageCode::FirstCustom && code <= MessageCode::LastCustom)
        return Formatted(u"custom_message_%d", code - MessageCode::FirstCustom + 1);
    for (const MessageKey& row : kMessageKeys) {
        if (row.code == code)
            return row.key;
    }
    // A code without a row gives an empty key, not an error, so a new message code needs a row in
    // the table to have a name.
    return {};
}

CMixedText CMasqueSaisie::GetMessageText(int32_t code) const
{
    CString text = m_questionnaire->GetAuthorsErrorMessage(m_languageId, code);
    // A text written by the questionnaire's author takes precedence; the built-in one, in the
    // error language, is used only when the author left it empty.
    if (text.IsEmpty())
        text = TableString((m_errorLanguage + kFirstMessageBlock) * kMessagesPerBlock + code);
    return CMixedText(std::move(text));
}

// Must be the last step. Captions and arguments have to be in the text already, so that they are
// translated and escaped together with it for the same page target.
CString CMasqueSaisie::FinishMessage(CMixedText text, int position) const
{
    const TranslateContext context{.position = position, .target = GetPageTarget()};
    return TranslateMixed(std::move(text), context).Escaped(context.target);
}

// %q and %0 both stand for the question's caption, %1 and %2 for the arguments. A null argument
// leaves its placeholder in the text, while an empty one removes it.
CString CMasqueSaisie::ComposeErrorMessage(int32_t code, int position, const CQuestion& question,
                                           const CMixedText* first, const CMixedText* second) const
{
    const CMixedText caption(question.GetRunTimeCaption(m_languageId));
    CMixedText text = GetMessageText(code);
    text.Replace(u"%q", caption);
    text.Replace(u"%0", caption);
    if (first)
        text.Replace(u"%1", *first);
    if (second)
        text.Replace(u"%2", *second);
    return FinishMessage(std::move(text), position);
}

void CMasqueSaisie::WriteErrorMessage(int32_t code, CString& text, int position, const CQuestion& question) const
{
    // Suited to messages that take only the caption: with no arguments given, a %1 or %2 would
    // remain in the text.
    text = ComposeErrorMessage(code, position, question, nullptr, nullptr);
}

void CMasqueSaisie::WriteErrorMessage(int32_t code, CString& text, int position, const CQuestion& question,
                                      const CString& first) const
{
    // ComposeErrorMessage takes pointers, so the argument needs a named object that lives through
    // the call.
    const CMixedText argument(first);
    text = ComposeErrorMessage(code, position, question, &argument, nullptr);
}

void CMasqueSaisie::WriteErrorMessage(int32_t code, CString& text, int position, const CQuestion& question,
                                      const CString& first, const CString& second) const
{
    const CMixedText firstArgument(first);
    const CMixedText secondArgument(second);
    text = ComposeErrorMessage(code, position, question, &firstArgument, &secondArgument);
}

// Replaces whatever error the caller held. Unlike Refuse, it runs no routing and keeps no previous
// entry.
void CMasqueSaisie::CreateError(ErrorPtr& error, int32_t code, int position, const CQuestion& question,
                                const CString& first, const CString& second) const
{
    CString message;
    WriteErrorMessage(code, message, position, question, first, second);
    error = std::make_unique<CMasqueEntryError>(position, std::move(message), static_cast<int16_t>(code));
}

// No question is involved, so caption placeholders are not filled in; the translation uses the
// interview's current position.
void CMasqueSaisie::WriteMessage(int32_t code, CString& text) const
{
    text = FinishMessage(GetMessageText(code), m_position);
}

// Here %0 stands for the argument and not for a caption, as it does in ComposeErrorMessage.
void CMasqueSaisie::WriteMessage(int32_t code, CString& text, const CString& argument) const
{
    CMixedText message = GetMessageText(code);
    // The French quota message numbers its argument from 1.
    const bool fromOne = code == MessageCode::QuotaClosed && message.Find(u"%0") < 0;
    // The choice of %1 is limited to a quota text that has no %0. Any other text has its %0
    // replaced, and a %1 in it is left alone.
    message.Replace(fromOne ? u"%1" : u"%0", CMixedText(argument));
    text = FinishMessage(std::move(message), m_position);
}

}  // namespace velto
