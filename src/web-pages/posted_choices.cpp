#include "web-pages/posted_choices.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "foundation/static_tools.h"
#include "model/question.h"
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

void AddCode(const CString& value, CDWordArray& codes)
{
    if (const int32_t code = CStaticTools::ToLong(value); code != 0)
        codes.push_back(static_cast<uint32_t>(code));
}

void AddListedCodes(const CString& value, CDWordArray& codes)
{
    CDWordArray listed;
    CStaticTools::LireChaineSeparateurLong(value, u',', listed);
    std::ranges::copy_if(listed, std::back_inserter(codes), [](uint32_t code) { return code != 0; });
}

void AddCheckBox(const CIsapiParameter& parameters, const CPostedFields::Field& field, CDWordArray& codes)
{
    if (parameters.Contains(kOrderedCheckBoxPrefix + field.name)) {
        if (const int32_t place = CStaticTools::ToLong(field.value); place > 0 && place <= kHighestPlace)
            GrowTo(codes, static_cast<size_t>(place - 1)) = static_cast<uint32_t>(field.code);
    } else if (field.code != 0) {
        codes.push_back(static_cast<uint32_t>(field.code));
    } else {
        CStaticTools::LireChaineSeparateurLong(field.value, u',', codes);
    }
}

void AddRanks(const std::vector<CPostedFields::Field>& fields, const CQuestion& question, CStringArray& ranks)
{
    std::optional<CDWordArray> responseIds;
    for (const CPostedFields::Field& field : fields) {
        if (field.kind != FieldKind::Rank || field.value.IsEmpty())
            continue;
        if (!responseIds)
            question.DonnerCodeModalites(responseIds.emplace(), true);
        const auto found = std::ranges::find(*responseIds, static_cast<uint32_t>(field.code));
        if (found != responseIds->end())
            GrowTo(ranks, static_cast<size_t>(found - responseIds->begin())) = field.value;
    }
}

}  // namespace

PostedChoices CollectChoices(const CIsapiParameter& parameters, const CPostedFields& fields, int entry,
                             const CQuestion& question)
{
    PostedChoices choices;
    for (const CPostedFields::Field& field : fields.Of(entry)) {
        if (field.value.IsEmpty())
            continue;
        switch (field.kind) {
        case FieldKind::Single:
        case FieldKind::DropDown: AddCode(field.value, choices.codes); break;
        case FieldKind::List: AddListedCodes(field.value, choices.codes); break;
        case FieldKind::Multiple: AddCheckBox(parameters, field, choices.codes); break;
        case FieldKind::SemiOpen: choices.typedText = field.value; break;
        default: break;
        }
    }
    AddRanks(fields.Of(entry), question, choices.ranks);
    return choices;
}

}  // namespace velto
