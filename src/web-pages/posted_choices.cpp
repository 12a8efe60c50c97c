#include "web-pages/posted_choices.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "model/question_codes.h"
#include "web-pages/posted_fields.h"
#include "web-server/isapi_parameter.h"

namespace velto {
namespace {

/// No question allows more responses than this.
constexpr int32_t kHighestPlace = std::numeric_limits<int16_t>::max();

template <class List>
typename List::value_type& GrowTo(List& list, size_t index)
{
    if (index >= list.size())
        list.resize(index + 1);
    return list[index];
}

/// Reads the posted fields of one closed entry, and notes any value that the page did not offer.
class ChoiceReader {
public:
    ChoiceReader(const CIsapiParameter& parameters, const CQuestion& question, const CMasqueSaisie& interview)
        : m_parameters(parameters), m_question(question), m_interview(interview)
    {}

    void Read(const CPostedFields::Field& field, PostedChoices& choices)
    {
        switch (field.kind) {
        case FieldKind::Single:
        case FieldKind::DropDown: AddCode(field.value, choices); break;
        case FieldKind::List: AddListedCodes(field.value, choices); break;
        case FieldKind::Multiple: AddCheckBox(field, choices); break;
        case FieldKind::SemiOpen: choices.typedText = field.value; break;
        default: break;
        }
    }

    void AddRanks(const std::vector<CPostedFields::Field>& fields, PostedChoices& choices) const
    {
        std::optional<CDWordArray> responseIds;
        for (const CPostedFields::Field& field : fields) {
            if (field.kind != FieldKind::Rank || field.value.IsEmpty())
                continue;
            if (!responseIds)
                m_question.DonnerCodeModalites(responseIds.emplace(), true);
            const auto found = std::ranges::find(*responseIds, static_cast<uint32_t>(field.code));
            if (found != responseIds->end())
                GrowTo(choices.ranks, static_cast<size_t>(found - responseIds->begin())) = field.value;
            else
                choices.unoffered = true;
        }
    }

private:
    /// 0 is the prompt of a drop-down, and a place of an ordered answer that nothing filled: it chooses nothing.
    bool Offers(int32_t code) const { return code == 0 || IsOfferedCode(m_question, code, m_interview); }

    void AddCode(const CString& value, PostedChoices& choices) const
    {
        int32_t code = 0;
        if (!CStaticTools::EstLong(value, code) || !Offers(code))
            choices.unoffered = true;
        else if (code != 0)
            choices.codes.push_back(static_cast<uint32_t>(code));
    }

    /// The pieces of a list of codes; empty pieces are passed over.
    template <class Take>
    static void ForEachPiece(const CString& value, Take take)
    {
        CStringArray pieces;
        CStaticTools::LireChaineSeparateurString(value, u',', pieces);
        for (const CString& piece : pieces) {
            if (!piece.IsEmpty())
                take(piece);
        }
    }

    void AddListedCodes(const CString& value, PostedChoices& choices) const
    {
        ForEachPiece(value, [&](const CString& piece) { AddCode(piece, choices); });
    }

    void AddCheckBox(const CPostedFields::Field& field, PostedChoices& choices) const
    {
        CDWordArray& codes = choices.codes;
        if (field.code != 0 && !Offers(field.code)) {
            choices.unoffered = true;
        } else if (m_parameters.Contains(kOrderedCheckBoxPrefix + field.name)) {
            if (const int32_t place = CStaticTools::ToLong(field.value); place > 0 && place <= kHighestPlace)
                GrowTo(codes, static_cast<size_t>(place - 1)) = static_cast<uint32_t>(field.code);
            else
                choices.unoffered = true;
        } else if (field.code != 0) {
            // A page that shows a response twice posts its box twice, and the response is still chosen once.
            if (IndexOf(codes, static_cast<uint32_t>(field.code)) < 0)
                codes.push_back(static_cast<uint32_t>(field.code));
        } else {
            // The whole entry, which replaces what came before it; a 0 keeps its place.
            codes.clear();
            ForEachPiece(field.value, [&](const CString& piece) {
                int32_t code = 0;
                if (!CStaticTools::EstLong(piece, code) || !Offers(code))
                    choices.unoffered = true;
                else
                    codes.push_back(static_cast<uint32_t>(code));
            });
        }
    }

    const CIsapiParameter& m_parameters;
    const CQuestion& m_question;
    const CMasqueSaisie& m_interview;
};

}  // namespace

bool IsOfferedCode(const CQuestion& question, int32_t code, const CMasqueSaisie& interview)
{
    if (code == kDontKnowCode || question.FindResponseSummary(code))
        return true;
    if (!question.EstSemiOuverte() || code > kSemiOpenCode)
        return false;
    return code == kSemiOpenCode || interview.FindSemiOpenText(question, code).has_value();
}

PostedChoices CollectChoices(const CIsapiParameter& parameters, const CPostedFields& fields, int entry,
                             const CQuestion& question, const CMasqueSaisie& interview)
{
    PostedChoices choices;
    ChoiceReader reader(parameters, question, interview);
    bool promptChosen = false;
    for (const CPostedFields::Field& field : fields.Of(entry)) {
        if (field.value.IsEmpty())
            continue;
        promptChosen = promptChosen || (field.kind == FieldKind::DropDown && CStaticTools::ToLong(field.value) == 0);
        reader.Read(field, choices);
    }
    // The drop-down of a question that takes typed texts ends with "New...", whose value is that of the prompt: a
    // text typed beside it is a new "other".
    if (promptChosen && choices.codes.empty() && !choices.typedText.IsEmpty() && question.EstSemiOuverte())
        choices.codes.push_back(static_cast<uint32_t>(kSemiOpenCode));
    reader.AddRanks(fields.Of(entry), choices);
    return choices;
}

}  // namespace velto
