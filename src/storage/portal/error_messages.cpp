/*
 * Reads and saves the error messages of a survey, along with the global ones that apply where a
 * survey has none of its own. A message is a caption whose type is the message code, with one
 * translation per language. On reading, the survey's captions replace global ones of the same
 * code. On saving, existing translations are updated or deleted first, and what is left in the
 * working list is then added, with new captions where a code has none.
 */
#include <set>

#include "model/language.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/entity_rows.h"

namespace velto {
namespace {

/// A questionnaire keeps a message under language id * kCodesPerLanguage + code.
constexpr int32_t kCodesPerLanguage = 100;
// Codes below this are not among the known ones; a save still finds their captions when one of the
// survey's messages uses such a code.
constexpr int32_t kFirstMessage = 2;

using Messages = std::map<int32_t, CString>;

// Two adjoining ranges, the built-in codes and the custom ones. The result has an OR at its top
// level, so it needs parentheses wherever it is joined with AND.
CString KnownCodes()
{
    return Formatted(u"Type BETWEEN %d AND %d OR Type BETWEEN %d AND %d", kFirstMessage,
                     CQuestionnaire::customMessageStart - 1, CQuestionnaire::customMessageStart,
                     CQuestionnaire::customMessageEnd);
}

// Global messages belong to no survey, hence the test for NULL.
CString GlobalCaptions()
{
    return Formatted(u"SurveyId IS NULL AND EntityType = %d AND (%s)",
                     StoredCode(CaptionEntityType::GlobalErrorMessage), KnownCodes());
}

// Selects by EntityId, which holds the survey's id, because SurveyId is NULL in these rows.
CString OwnCaptions(int32_t surveyId, const CString& codes)
{
    return Formatted(u"EntityType = %d AND EntityId = %ld AND (%s)", StoredCode(CaptionEntityType::SurveyErrorMessage),
                     surveyId, codes);
}

/// The code of each of the survey's message captions, by caption id.
std::map<int32_t, int32_t> ReadOwnCaptions(const ConnectionPtr& connection, int32_t surveyId, const Messages& messages)
{
    std::set<int32_t> usedCodes;
    // The remainder is the code: key 912 is code 12 in language 9.
    for (const auto& [key, text] : messages)
        usedCodes.insert(key % kCodesPerLanguage);
    // Codes in use outside the known ranges are included, so that their captions are found and not
    // added a second time. With no codes in use, "Type IN ()" would be invalid SQL, so that part
    // is left out.
    const CString codes =
        usedCodes.empty() ? KnownCodes() : Formatted(u"%s OR Type IN (%s)", KnownCodes(), IdList(usedCodes));

    std::map<int32_t, int32_t> captions;
    ReadRows<CTblCaptionsPortal>(connection, OwnCaptions(surveyId, codes),
                                 [&](const auto& row) { captions[row.m_id] = row.m_type; });
    return captions;
}

/// Takes the messages that it has written out of the list.
void UpdateTranslations(const ConnectionPtr& connection, const std::map<int32_t, int32_t>& captions, Messages& messages)
{
    if (captions.empty())
        return;
    ChangeRows<CTblTranslationsPortal>(connection, Formatted(u"CaptionId IN (%s)", KeyList(captions)), [&](auto& row) {
        // Computed in 64 bits, as a large language id would overflow 32: 30,000,000 * 100 is above
        // 2,147,483,647. A key that does not fit cannot be in the list, so it counts as not found.
        const int64_t key = int64_t{row.m_languageId} * kCodesPerLanguage + captions.at(row.m_captionId);
        const auto message = std::in_range<int32_t>(key) ? messages.find(static_cast<int32_t>(key)) : messages.end();
        // The survey no longer has this message, or an earlier row has already taken it out of the
        // list. In both cases the row goes, which also removes duplicates.
        if (message == messages.end()) {
            row.ADODelete();
            return;
        }
        row.m_text = message->second;
        row.ADOUpdate();
        messages.erase(message);
    });
}

// Expects only the messages that UpdateTranslations left over; any other would get a second
// translation row.
void AddMessages(const ConnectionPtr& connection, int32_t surveyId, const std::map<int32_t, int32_t>& captions,
                 const Messages& messages, const SaveStamp& stamp)
{
    std::map<int32_t, int32_t> captionOfCode;
    // emplace keeps the first entry, so of several captions with one code the lowest id is used.
    for (const auto& [captionId, code] : captions)
        captionOfCode.emplace(code, captionId);

    // Captions have their own record set that sends at once, because a translation row needs the
    // id of its caption.
    CTblCaptionsPortal newCaptions;
    OpenForAdding(newCaptions, connection, LockType::Optimistic);
    AddRows<CTblTranslationsPortal>(connection, [&](auto& rows) {
        for (const auto& [key, text] : messages) {
            const int32_t code = key % kCodesPerLanguage;
            if (!captionOfCode.contains(code)) {
                // The new id is remembered, so further languages of the same code share the
                // caption. Keys 912 and 1012 lead to one caption for code 12, with translations
                // for languages 9 and 10.
                captionOfCode[code] = AddCaption(newCaptions, surveyId, CaptionEntityType::SurveyErrorMessage, surveyId,
                                                 static_cast<CaptionType>(code), stamp.userId, stamp.date);
            }
            rows.Add(captionOfCode[code], key / kCodesPerLanguage, text);
        }
    });
}

}  // namespace

bool CDBStructurePortal::ReadErrorMessages(CQuestionnaire& questionnaire)
{
    return Read(u"ReadErrorMessages", &questionnaire, [&](const ConnectionPtr& connection) {
        std::map<int32_t, int32_t> captionOfCode;
        // The order matters: the survey's captions come second and overwrite global ones of the
        // same code. If code 5 has global caption 10 and own caption 80, only 80 is read, for all
        // languages.
        for (const CString& filter : {GlobalCaptions(), OwnCaptions(questionnaire.GetId(), KnownCodes())})
            ReadRows<CTblCaptionsPortal>(connection, filter, [&](auto& row) { captionOfCode[row.m_type] = row.m_id; });
        if (captionOfCode.empty())
            return;

        const CString captionIds = IdList(captionOfCode, [](const auto& entry) { return entry.second; });
        for (const EntityText& message : ReadTexts(connection, Formatted(u"Id IN (%s)", captionIds))) {
            const int32_t code = StoredCode(message.type);
            // Skips languages that the questionnaire does not have, and keeps a text that it
            // already holds.
            if (int index; questionnaire.FindLanguageById(message.languageId, index) &&
                           questionnaire.GetCustomErrorMessage(message.languageId, code).IsEmpty())
                questionnaire.SetCustomErrorMessage(message.languageId, code, message.text);
        }
    });
}

// Groups the texts by code and then by language id. The map is not cleared first, so entries
// without a stored counterpart stay.
bool CDBStructurePortal::ReadAllGlobalErrorMessages(std::map<int32_t, std::map<int32_t, CString>>& messages)
{
    return Read(u"ReadAllGlobalErrorMessages", nullptr, [&](const ConnectionPtr& connection) {
        for (const EntityText& message : ReadTexts(connection, GlobalCaptions()))
            messages[StoredCode(message.type)][message.languageId] = message.text;
    });
}

bool CDBStructurePortal::SaveErrorMessages(CQuestionnaire& questionnaire)
{
    return Write(u"SaveErrorMessages", &questionnaire, [&](const ConnectionPtr& connection) {
        // A copy, since UpdateTranslations erases what it has written and the questionnaire must
        // keep its messages.
        Messages messages = questionnaire.GetErrorMessages();
        // The captions must be read before the update, which matches translations to codes through
        // them. If the survey has no messages left, the update deletes the translations but the
        // captions remain.
        const auto captions = ReadOwnCaptions(connection, questionnaire.GetId(), messages);
        UpdateTranslations(connection, captions, messages);
        AddMessages(connection, questionnaire.GetId(), captions, messages,
                    SaveStamp::Local(questionnaire.GetContextUserId()));
    });
}

}  // namespace velto
