#include <algorithm>

#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"

namespace velto {
namespace {

/// The place of a response control that may move.
struct Slot {
    CElement* control;
    const CModalite* response;
    CElement* caption = nullptr;
};

std::vector<Slot> FindSlots(CEcran& screen, const CQuestion& question)
{
    using enum ScreenElementType;
    std::vector<Slot> slots;
    for (const auto& element : screen.GetElements()) {
        const ScreenElementType type = element->GetType();
        const int32_t code = element->GetCodeModalite();
        int index = -1;
        if (element->EstSupprime() || element->GetCodeQuestion() != question.GetCodeQuestion() ||
            (type != OptionButton && type != CheckBox && type != Ranking) || code == kDontKnowCode ||
            code == kSemiOpenCode || !question.FindModaliteById(code, index))
            continue;
        const CModalite& response = question.GetModalite(index);
        if (response.GetRotationBehaviour() != RotationBehaviour::Fixed)
            slots.push_back({element.get(), &response});
    }
    return slots;
}

bool Rotates(const Slot& slot)
{
    return slot.response->GetRotationBehaviour() == RotationBehaviour::Rotates;
}

/// Puts each slot that does not rotate behind the one that preceded it.
void InsertAnchoredSlots(const std::vector<Slot>& slots, CDWordArray& order)
{
    for (uint32_t slot = 0; slot < slots.size(); ++slot) {
        if (!Rotates(slots[slot]))
            order.insert(slot == 0 ? order.begin() : std::ranges::find(order, slot - 1) + 1, slot);
    }
}

/// Gives the control, or the caption, of the k-th slot of the order the rectangle of slot k.
void MoveElements(const std::vector<Slot>& slots, const CDWordArray& order, CElement* Slot::*element)
{
    std::vector<CRectDouble> places;
    for (const Slot& slot : slots)
        places.push_back((slot.*element)->GetPosition());
    for (size_t place = 0; place < order.size(); ++place)
        (slots[order[place]].*element)->SetPosition(places[place]);
}

}  // namespace

void CMasqueSaisie::DoResponseRotationForScreenPreQMC(CEcran& screen, const std::vector<int>& questionIndexes) const
{
    for (const int index : questionIndexes) {
        if (index == -1)
            continue;
        const CQuestion& question = m_questionnaire->GetQuestion(index);
        if (question.EstAModalite() && question.GetOrdreReponse() != RotationType::None)
            RotateResponseControls(screen, question);
    }
}

void CMasqueSaisie::RotateResponseControls(CEcran& screen, const CQuestion& question) const
{
    std::vector<Slot> slots = FindSlots(screen, question);
    CDWordArray order;
    Responses responses;
    for (uint32_t index = 0; index < slots.size(); ++index) {
        Slot& slot = slots[index];
        if (int caption = -1; FindRelatedCaptionCtrl(screen, *slot.control, caption))
            slot.caption = screen.GetAdrElement(caption);
        if (Rotates(slot)) {
            order.push_back(index);
            responses.push_back(slot.response);
        }
    }
    if (order.empty())
        return;

    if (question.GetOrdreReponse() == RotationType::Alphabetical)
        QuickSortModalites(responses, order, m_position);
    else
        EffectuerRotation(question.GetOrdreReponse(), question.GetRotationSeed(), question.GetCodeQuestion(), order);
    InsertAnchoredSlots(slots, order);

    MoveElements(slots, order, &Slot::control);
    if (std::ranges::all_of(slots, [](const Slot& slot) { return slot.caption != nullptr; }))
        MoveElements(slots, order, &Slot::caption);
}

bool CMasqueSaisie::FindRelatedCaptionCtrl(const CEcran& screen, const CElement& control, int& index)
{
    return FindFirst(screen.GetElements(), index, [&](const CElement& element) {
        return element.GetType() == ScreenElementType::Caption && !element.EstSupprime() &&
               element.GetCodeQuestion() == control.GetCodeQuestion() &&
               element.GetCodeModalite() == control.GetCodeModalite();
    });
}

}  // namespace velto
