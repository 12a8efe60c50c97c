// Structure templates: questions whose shortcuts, captions and responses are patterns over parameter questions that
// the caller chooses among the target's. A token "%[parameter.]body[#comment]%" inserts the parameter's shortcut,
// caption or the caption of one of its responses; a response with "n" tokens becomes one response per combination of
// the parameters' responses.

#include <algorithm>

#include "foundation/static_tools.h"
#include "merge/id_counters.h"
#include "merge/merge_questionnaire.h"
#include "model/modalite.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// The codes of the lettered bodies; a number is a response position from 1.
enum TokenCode : int {
    // The lettered codes are negative so that they never meet a response position, which ReadToken
    // accepts only from 0 up. Both kinds can then travel in one int, and MergeCaptions tells them
    // apart in a single switch.
    Shortcut = -1,
    ShortCaption = -2,
    LongCaption = -3,
    ChosenResponse = -4,
    LastResponse = -5,
    SecondToLastResponse = -6,
};

struct Letter {
    char16_t letter;
    TokenCode code;
};

constexpr Letter kLetters[] = {
    {u's', Shortcut},       {u'c', ShortCaption}, {u'l', LongCaption},
    {u'n', ChosenResponse}, {u'z', LastResponse}, {u'y', SecondToLastResponse},
};

/// Reads a token without its percent signs. False when it is none, and the percent sign is plain text.
bool ReadToken(const CString& token, int& parameterIndex, int& code)
{
    // The token "2.n#brand" is read in steps: the text before the dot gives parameter index 1, the
    // body becomes "n#brand", and cutting at "#" leaves "n". Without a dot the index stays 0, the
    // same as for "1.".
    CString body = token;
    parameterIndex = 0;
    if (const int dot = token.Find(u'.'); dot >= 0) {
        int32_t number = 0;
        if (!CStaticTools::EstLong(token.Left(dot), number) || number < 0)
            return false;
        parameterIndex = number - 1;
        body = token.Mid(dot + 1);
    }
    if (const int comment = body.Find(u'#'); comment >= 0)
        body = body.Left(comment);
    // Lower case lets "%S%" and "%s%" mean the same, since kLetters holds small letters only.
    body.MakeLower();
    // A body is a response position from 1 or a letter. A negative number would read as one of the lettered codes
    // ("%-3%" as the long caption), so it is no token and its text stays as the author wrote it, as in "10%-3%".
    if (int32_t number = 0; CStaticTools::EstLong(body, number)) {
        if (number < 0)
            return false;
        // Zero passes as a token too. ResponseAt finds no response for it, so it inserts nothing.
        code = number;
        return true;
    }
    const auto letter = std::ranges::find_if(
        kLetters, [&](const Letter& candidate) { return body.GetLength() == 1 && body[0] == candidate.letter; });
    if (letter == std::end(kLetters))
        return false;
    code = letter->code;
    return true;
}

/// The texts of an expansion, one per language, the default language first.
class Expansion {
public:
    // Keeps references, so both lists must outlive the object. They run parallel and must already
    // hold the default language and its text, because AppendCaptions reads the front of each.
    Expansion(CMergeQuestionnaire::IdList& languages, CStringArray& texts) : m_languages(languages), m_texts(texts) {}

    void Append(const CString& text)
    {
        for (CString& each : m_texts)
            each += text;
    }

    /// Appends a caption in each language, then the part that follows the token. A caption without a text in the
    /// default language appends nothing, and the part is lost.
    void AppendCaptions(const std::vector<int32_t>& languages, const CStringArray& captions, const CString& part)
    {
        for (size_t index = 0; index < languages.size(); ++index) {
            if (!captions[index].IsEmpty() && IndexOf(m_languages, languages[index]) < 0) {
                m_languages.push_back(languages[index]);
                m_texts.push_back(m_texts.front());
            }
        }
        const int defaultCaption = IndexOf(languages, m_languages.front());
        if (defaultCaption < 0)
            return;
        for (size_t index = 0; index < m_languages.size(); ++index) {
            const int own = IndexOf(languages, m_languages[index]);
            // A language that an earlier token brought in but this caption lacks falls back on the
            // default caption, so no text is left with a gap.
            m_texts[index] += captions[static_cast<size_t>(own < 0 ? defaultCaption : own)] + part;
        }
    }

    template <class Item>
    void AppendLongCaptions(const Item& item, const CString& part)
    {
        std::vector<int32_t> languages;
        CStringArray longTexts;
        CStringArray shortTexts;
        item.GetAllLocalisedTexts(languages, longTexts, shortTexts);
        AppendCaptions(languages, longTexts, part);
    }

private:
    CMergeQuestionnaire::IdList& m_languages;
    CStringArray& m_texts;
};

/// The index of a parameter's question; -1 when it lies outside the questionnaire. A parameter that the map lacks is
/// the first question.
int ParameterQuestion(std::map<int, int>& parameters, int parameterIndex, const CQuestionnaire& questionnaire)
{
    // The lookup adds the missing entry to the map, which is why callers that hold a constant map
    // pass a copy of it.
    const int index = parameters.try_emplace(parameterIndex, 0).first->second;
    return index >= 0 && index < questionnaire.GetNbreQuestion() ? index : -1;
}

// Turns a code into a response, or null when there is none at that place. With five responses,
// code 2 gives index 1, LastResponse index 4 and SecondToLastResponse index 3. With a single
// response SecondToLastResponse comes to -1 and gives null.
const CModalite* ResponseAt(const CQuestion& question, int code)
{
    std::vector<const CModalite*> responses;
    question.GetAdrModalities(responses, true);
    const int count = CountOf(responses);
    const int position = code == LastResponse ? count - 1 : code == SecondToLastResponse ? count - 2 : code - 1;
    return position >= 0 && position < count ? responses[static_cast<size_t>(position)] : nullptr;
}

}  // namespace

// Splits a text into its tokens and the plain parts around them. There is one part more than
// tokens, so parts[i + 1] is what follows tokens[i], and even an empty text yields one part. "Is
// %2.s% good?" gives the parts "Is " and " good?" and the token "2.s" with index 1. Results are
// added to the lists without clearing them, so callers pass empty ones.
void CMergeQuestionnaire::FindsTokensForMerge(const CString& text, CStringArray& parts, CStringArray& tokens,
                                              std::vector<int>& parameterIndexes, std::vector<int>& codes,
                                              const CString& prefix)
{
    // Holds plain text not yet given to a part: at first the prefix, later what ends in a percent
    // sign that opened no token.
    CString pending = prefix;
    int position = 0;
    for (;;) {
        const int opening = text.Find(u'%', position);
        const int closing = opening < 0 ? -1 : text.Find(u'%', opening + 1);
        if (closing < 0) {
            parts.push_back(pending + text.Mid(position));
            return;
        }
        const CString token = text.Mid(opening + 1, closing - opening - 1);
        int parameterIndex = 0;
        int code = 0;
        if (!ReadToken(token, parameterIndex, code)) {
            // Only the opening percent sign is passed over, because the closing one may open the
            // next token. In "5% or %s%" the text " or " is no token, so "5%" is kept aside and
            // the search finds "%s%" next, with "5% or " as the part before it.
            pending += text.Mid(position, opening + 1 - position);
            position = opening + 1;
            continue;
        }
        parts.push_back(pending + text.Mid(position, opening - position));
        tokens.push_back(token);
        parameterIndexes.push_back(parameterIndex);
        codes.push_back(code);
        pending.Empty();
        position = closing + 1;
    }
}

// Builds the text of a pattern in the languages that its parameters' captions offer, the
// questionnaire's default language first. The chosen list is indexed by parameter and may hold
// nulls; it is null itself when no combination applies, and tokens with "n" then insert nothing.
void CMergeQuestionnaire::MergeCaptions(const CString& pattern, const std::map<int, int>& parameters, IdList& languages,
                                        CStringArray& texts, const CQuestionnaire& questionnaire,
                                        const std::vector<const CModalite*>* chosen)
{
    CStringArray parts;
    CStringArray tokens;
    std::vector<int> parameterIndexes;
    std::vector<int> codes;
    FindsTokensForMerge(pattern, parts, tokens, parameterIndexes, codes, CString());

    std::map<int, int> known = parameters;
    // Both lists are reset here, so a caller can use the same pair for one pattern after another.
    languages.assign(1, questionnaire.GetDefaultLanguageId());
    texts.assign(1, parts.front());
    Expansion expansion(languages, texts);
    for (size_t token = 0; token < tokens.size(); ++token) {
        const CString& part = parts[token + 1];
        const int parameterIndex = parameterIndexes[token];
        const int index = ParameterQuestion(known, parameterIndex, questionnaire);
        // A parameter without a question drops the token together with the text that follows it.
        if (index < 0)
            continue;
        const CQuestion& question = questionnaire.GetQuestion(index);
        switch (const int code = codes[token]) {
        // A shortcut has no language, so the same text goes into all of them.
        case Shortcut: expansion.Append(question.GetShortcut() + part); break;
        case ShortCaption:
        case LongCaption: {
            std::vector<int32_t> captionLanguages;
            CStringArray longTexts;
            CStringArray shortTexts;
            question.GetAllLocalisedTexts(captionLanguages, longTexts, shortTexts);
            expansion.AppendCaptions(captionLanguages, code == ShortCaption ? shortTexts : longTexts, part);
            break;
        }
        // The index is -1 for a token written with "0.", so it is checked before it is used as a
        // position in the list.
        case ChosenResponse:
            if (chosen && parameterIndex >= 0 && parameterIndex < CountOf(*chosen) &&
                (*chosen)[static_cast<size_t>(parameterIndex)])
                expansion.AppendLongCaptions(*(*chosen)[static_cast<size_t>(parameterIndex)], part);
            break;
        default:
            if (const CModalite* response = ResponseAt(question, code))
                expansion.AppendLongCaptions(*response, part);
            break;
        }
    }
}

// Adds the template's questions to the target and appends one entry to the mapping for each, in
// template order. Given an empty mapping, entry i is therefore the target index of template
// question i, which the links between template questions rely on.
void CMergeQuestionnaire::MergeQuestionStructure(CQuestionnaire& target, const CQuestionnaire& pattern,
                                                 std::map<int, int>& parameters, std::map<int, int>& existing,
                                                 QuestionMapping& mapping)
{
    const int32_t patternLanguage = pattern.GetDefaultLanguageId();
    const int32_t targetLanguage = target.GetDefaultLanguageId();
    IdList languages;
    CStringArray texts;
    // The existing questions are asked first, since they are known for the whole template, while
    // the mapping reaches only as far as the loop has come. A later question that is not among
    // them gives -1.
    const auto counterpart = [&](int index) {
        const auto stands = existing.find(index);
        if (stands != existing.end())
            return stands->second;
        return index < CountOf(mapping) ? mapping[static_cast<size_t>(index)] : -1;
    };
    RaiseIdCounters(target);

    for (int index = 0; index < pattern.GetNbreQuestion(); ++index) {
        if (const auto stands = existing.find(index); stands != existing.end()) {
            mapping.push_back(stands->second);
            continue;
        }
        const CQuestion& model = pattern.GetQuestion(index);
        auto copy = std::make_unique<CQuestion>(model);

        // The tokens are resolved against the target, as the parameters are indexes of its
        // questions. Only the pattern text itself comes from the template, in the template's
        // default language.
        MergeCaptions(model.GetShortcut(), parameters, languages, texts, target, nullptr);
        copy->SetShortcut(texts.front());
        MergeCaptions(model.GetLocalisedShortCaption(patternLanguage), parameters, languages, texts, target, nullptr);
        for (size_t language = 0; language < languages.size(); ++language)
            copy->SetLocalisedShortCaption(languages[language], texts[language]);
        MergeCaptions(model.GetLocalisedLongCaption(patternLanguage), parameters, languages, texts, target, nullptr);
        for (size_t language = 0; language < languages.size(); ++language)
            copy->SetLocalisedLongCaption(languages[language], texts[language]);

        // The counter is raised before it is read, so a highest code of 40 gives the new question
        // 41.
        target.SetCodeQuestionMax(target.GetCodeQuestionMax() + 1);
        copy->SetCodeQuestion(target.GetCodeQuestionMax());
        // An expansion that came out empty leaves the target's default language without a caption;
        // the template's own text then fills it, with its tokens as written.
        if (targetLanguage != patternLanguage && copy->GetLocalisedLongCaption(targetLanguage).IsEmpty())
            copy->SetLocalisedLongCaption(targetLanguage, model.GetLocalisedLongCaption(patternLanguage));

        // The copy still names its source by the template's code. That code is turned into a
        // template index, then into the target index of the counterpart, and last into the code of
        // that target question.
        if (copy->GetTypeLiaison() != LinkType::None) {
            int source = 0;
            // A link to a template question without a counterpart yet cannot be kept.
            const int linked =
                pattern.FindQuestionById(copy->GetCodeQuestionSource(), source) ? counterpart(source) : -1;
            if (linked < 0 || linked >= target.GetNbreQuestion())
                copy->SetTypeLiaison(LinkType::None);
            else
                copy->SetCodeQuestionSource(target.GetQuestion(linked).GetCodeQuestion());
        }

        copy->ResetZEVSettings();
        // The copied responses must go before the expansion, which adds to this question and also
        // removes from it. The loop reads the patterns from the template's question, which stays
        // whole.
        copy->DetruireModalites();
        for (int response = 0; response < model.GetNbreModalite(); ++response)
            ExpandResponse(target, *copy, model.GetModalite(response), parameters, patternLanguage);
        for (int semiOpen = 0; semiOpen < copy->GetSemiOpenCount(); ++semiOpen)
            copy->GetAdrSemiOpen(semiOpen)->SetCode(0);
        mapping.push_back(target.AddQuestion(std::move(copy)));
    }
}

// Adds the responses that one template response stands for. Its caption may hold several pieces
// separated by "|", and a piece that begins with "-" removes responses instead of adding one.
void CMergeQuestionnaire::ExpandResponse(CQuestionnaire& target, CQuestion& question, const CModalite& model,
                                         const std::map<int, int>& parameters, int32_t patternLanguage)
{
    const CString& caption = model.GetLocalisedLongCaption(patternLanguage);
    CStringArray pieces;
    CStaticTools::LireChaineSeparateurString(caption, u'|', pieces);

    // Runs once per combination and goes through all pieces each time, so two pieces A and B with
    // two combinations come in the order A1, B1, A2, B2.
    const auto handle = [&](const std::vector<const CModalite*>* chosen) {
        for (const CString& piece : pieces) {
            IdList languages;
            CStringArray texts;
            MergeCaptions(piece, parameters, languages, texts, target, chosen);
            // The sign is looked for in the pattern and not in the expanded text, so an inserted
            // caption that begins with "-" removes nothing. A removal can reach only responses
            // added before it.
            if (piece.Left(1) == u"-") {
                RemoveModalities(&question, languages, texts);
                continue;
            }
            auto response = std::make_unique<CModalite>(model);
            response->SetQuestion(&question);
            if (target.GetVersion() >= 401) {
                target.SetCodeModaliteMax(target.GetCodeModaliteMax() + 1);
                response->SetCode(target.GetCodeModaliteMax());
            } else {
                response->SetCode(0);
            }
            for (size_t language = 0; language < languages.size(); ++language)
                response->SetLocalisedLongCaption(languages[language], texts[language]);
            question.AddModalite(std::move(response));
        }
    };

    CStringArray parts;
    CStringArray tokens;
    std::vector<int> parameterIndexes;
    std::vector<int> codes;
    // The whole caption is searched rather than each piece, so that all pieces share the same
    // combinations.
    FindsTokensForMerge(caption, parts, tokens, parameterIndexes, codes, CString());
    std::vector<int> chosenParameters;
    for (size_t token = 0; token < tokens.size(); ++token) {
        // A parameter named twice counts once, so both places show the same response within a
        // combination.
        if (codes[token] == ChosenResponse && IndexOf(chosenParameters, parameterIndexes[token]) < 0)
            chosenParameters.push_back(parameterIndexes[token]);
    }
    if (chosenParameters.empty()) {
        handle(nullptr);
        return;
    }

    // One list of responses per parameter; a parameter outside the target's questions takes part in no combination.
    std::vector<int> slots;
    std::vector<std::vector<const CModalite*>> lists;
    std::map<int, int> known = parameters;
    for (const int parameterIndex : chosenParameters) {
        const int index = parameterIndex < 0 ? -1 : ParameterQuestion(known, parameterIndex, target);
        if (index < 0)
            continue;
        // The slot and its list are added together, as the loop below pairs them by position.
        slots.push_back(parameterIndex);
        target.GetQuestion(index).GetAdrModalities(lists.emplace_back(), true);
        // One parameter without responses leaves no combination at all, so the template response
        // adds and removes nothing.
        if (lists.back().empty())
            return;
    }
    const int highest = slots.empty() ? -1 : *std::ranges::max_element(slots);
    // Sized by the highest parameter index: slots 0 and 2 give three entries, and the one between
    // stays null, which MergeCaptions checks for.
    std::vector<const CModalite*> chosen(static_cast<size_t>(highest + 1), nullptr);
    std::vector<size_t> counters(lists.size(), 0);
    for (;;) {
        for (size_t list = 0; list < lists.size(); ++list)
            chosen[static_cast<size_t>(slots[list])] = lists[list][counters[list]];
        handle(&chosen);
        // The counters turn like an odometer with the first list fastest. Lists of 2 and 3
        // responses give (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); then both wrap to 0 and the
        // loop ends. Without any list, it ends after one pass.
        size_t list = 0;
        while (list < lists.size() && ++counters[list] == lists[list].size())
            counters[list++] = 0;
        if (list == lists.size())
            return;
    }
}

}  // namespace velto
