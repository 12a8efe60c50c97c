// The way from a method or property token to its code, and the methods that have no run function of their own.

#include "script/conversions.h"
#include "script/run_budget.h"
#include "script/shared_builtins.h"
#include "script/velto_language.h"

namespace velto {

bool CVeltoLanguage::RunProperty(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    const RunFunction run = tokens[index]->GetRunFunction();
    return run && run(this, index, tokens, slots, error);
}

bool CVeltoLanguage::RunMethod(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    const CToken& token = *tokens[index];
    if (int variable = 0;
        token.IsLinkedToVariable(variable) && IsValidIndex(slots, variable) && IsUsableAsProcedure(token))
        slots[index] = slots[variable];
    if (const RunFunction run = token.GetRunFunction())
        return run(this, index, tokens, slots, error);

    CCall call(this, index, tokens, slots);
    CTokenRunValue& result = call.Result();
    double number = 0;
    switch (call.GetId<MethodId>()) {
    case MethodId::ToString: {
        // The text of an array can only be measured once it is written.
        CString text = GetRunValueAsString(call.TokenOf(0), call[0]);
        if (text.GetLength() > CTokenRunValue::kMaxTextLength) {
            result.SetRunError();
            return true;
        }
        // Where the dialect writes the value's display text, each unit keeps its origin; a text of the dialect's own
        // is left to the rule for mixed inputs.
        TextOrigins origins;
        const bool isDisplayText =
            !call[0].HoldsOutsideText() || call[0].GetValueAsString(call.LanguageId(), origins) == text;
        if (!isDisplayText)
            origins.clear();
        if (origins.empty())
            result.SetValue(std::move(text));
        else
            result.SetValue(std::move(text), std::move(origins));
        if (isDisplayText)
            call.ResultOriginsAreExact();
        return true;
    }
    // The name of a type is the system's, whatever the value holds.
    case MethodId::TypeOf:
        result.SetValue(RunObjectType(call.TokenOf(0).GetValueType(), call.TokenOf(0).GetValueDimension()));
        call.ResultOriginsAreExact();
        return true;
    case MethodId::InnerTypeOf:
        result.SetValue(RunObjectType(call[0].GetRunType(), call[0].GetRunDimension()));
        call.ResultOriginsAreExact();
        return true;
    case MethodId::ToNumber:
        if (call[0].IsPlainString() || call[0].IsPlainDate())
            result.SetValue(NumberOf(call[0]));
        return true;
    case MethodId::IsNumber:
        CRunBudget::CountTexts(call.Text(0).GetLength());
        result.SetValue(IsNumber(call.Text(0), number));
        return true;
    case MethodId::ToDate: result.SetDate(ReadDate(call, number) ? number : CTokenRunValue::kEmpty); return true;
    case MethodId::IsDate: result.SetValue(ReadDate(call, number)); return true;
    case MethodId::Join: Join(call); return true;
    case MethodId::SelectRandom: SelectRandom(call, call.Has(1) ? call.Integer(1) : 1); return true;
    default: return false;
    }
}

}  // namespace velto
