// A condition tree as the script text that the designer shows for it, and back.

#include <algorithm>

#include "model/question.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_recognition.h"

namespace velto {
namespace {

// The code stands between carets, so question 12 is written "^12^" in the scripts below.
CString ReferenceTo(const CQuestion& question)
{
    return Formatted(u"^%d^", question.GetCodeQuestion());
}

/// The word or sign of a test that compares a question with one operand; empty for any other.
std::u16string_view OperatorOf(ConditionType type)
{
    // Between, Outside, DontKnow, NotAsked, Script and Always have no operator here and reach the
    // default. The views point at string literals, so they stay valid after the call.
    switch (type) {
    case ConditionType::Has: return u"Has";
    case ConditionType::HasNone: return u"HasNone";
    case ConditionType::HasAll: return u"HasAll";
    case ConditionType::HasAndNoOther: return u"HasAndNoOther";
    case ConditionType::HasAllAndNoOther: return u"HasAllAndNoOther";
    case ConditionType::Less: return u"<";
    case ConditionType::LessOrEqual: return u"<=";
    case ConditionType::Greater: return u">";
    case ConditionType::GreaterOrEqual: return u">=";
    case ConditionType::Equal: return u"=";
    case ConditionType::NotEqual: return u"<>";
    default: return {};
    }
}

/// The text of the tests that are the same for every kind of question; empty for any other.
CString ScriptOfGeneralTest(ConditionType type, const CCondition& leaf, const CQuestionnaire& questionnaire)
{
    // A script leaf already holds text, but it still has to be translated against this
    // questionnaire and the question it hangs on.
    if (type == ConditionType::Script)
        return CFiltre::TranslateCondition(leaf.GetScript(), questionnaire, leaf.GetQuestionId());
    // The empty text matters to the caller: a block leaves out a child without text instead of
    // writing empty parentheses.
    return type == ConditionType::Always ? u"True" : u"";
}

}  // namespace

// Works by recursion. A block joins the texts of its children, and a leaf is written according to
// the kind of question it tests. Null, a block whose children give no text and a leaf whose
// question is not found give an empty text.
CString CQuestionnaire::CreateScriptFromCondition(const CConditionVirtual* condition) const
{
    CString script;
    if (const CConditionBlock* block = condition ? condition->AsBlock() : nullptr) {
        for (const auto& child : block->GetConditions()) {
            const CString part = CreateScriptFromCondition(child.get());
            // Skipping comes before the joiner is written, so a child without text leaves no
            // dangling AND or OR. Children giving "", "A" and "B" in an AND block become "(A)",
            // AND, "(B)".
            if (part.IsEmpty())
                continue;
            // Tests the text so far and not the position of the child, because the first children
            // may have been skipped.
            if (!script.IsEmpty())
                script += block->IsAnd() ? u"\nAND\n" : u"\nOR\n";
            // The parentheses keep a child whole: an Outside test holds an "or" of its own, which
            // would otherwise mix with the AND of its block.
            script += u"(" + part + u")";
        }
        return script;
    }

    const CCondition* leaf = condition ? condition->AsLeaf() : nullptr;
    const CQuestion* question = nullptr;
    // The question must exist even for a Script or Always leaf, whose text does not name it;
    // without it the leaf has no text.
    if (!leaf || !FindQuestionById(leaf->GetQuestionId(), question))
        return script;
    return question->EstNumeriqueLibre() ? CreateScriptFromNumericCondition(*question, *leaf)
                                         : CreateScriptFromClosedCondition(*question, *leaf);
}

CString CQuestionnaire::CreateScriptFromNumericCondition(const CQuestion& question, const CCondition& leaf) const
{
    // The switch works on the result of AsNumericTest and not on the type stored in the leaf, so
    // later code must use `type` as well.
    const ConditionType type = AsNumericTest(leaf.GetConditionType());
    const CString reference = ReferenceTo(question);
    // The test is a parameter because Between and Outside write two comparisons with operators of
    // their own. "%.16g" drops trailing zeros: 5.0 is written "5" and 0.1 is written "0.1".
    const auto compare = [&](ConditionType test, double value) {
        return Formatted(u"%s %s %.16g", reference, OperatorOf(test), value);
    };
    const double first = leaf.GetValueMin();
    const double second = leaf.GetValueMax();

    // With question 7 and the values 1 and 10, Between gives "^7^ >= 1 and ^7^ <= 10" and Outside
    // gives "^7^ < 1 or ^7^ > 10". The bounds themselves thus belong to Between.
    switch (type) {
    case ConditionType::Between:
        return compare(ConditionType::GreaterOrEqual, first) + u" and " + compare(ConditionType::LessOrEqual, second);
    case ConditionType::Outside:
        return compare(ConditionType::Less, first) + u" or " + compare(ConditionType::Greater, second);
    case ConditionType::DontKnow: return reference + u".HasDK";
    case ConditionType::NotAsked: return reference + u".HasNA";
    // A test of one value reads the minimum and ignores the maximum.
    default: return TestsOneValue(type) ? compare(type, first) : ScriptOfGeneralTest(type, leaf, *this);
    }
}

CString CQuestionnaire::CreateScriptFromClosedCondition(const CQuestion& question, const CCondition& leaf) const
{
    const ConditionType type = AsClosedTest(leaf.GetConditionType());
    // Tests of responses go on with their operator word; what is left can give text only as Script
    // or Always.
    return TestsResponses(type) ? GetFormattedScriptFromClosedCondition(OperatorOf(type), question, leaf)
                                : ScriptOfGeneralTest(type, leaf, *this);
}

// Takes the two reserved codes out of the response list, because the script writes them
// differently: not asked becomes a HasNA test of its own, don't know becomes the item DK inside
// the braces. For question 12, a Has test with both codes and the response at position 2 gives
// "^12^.HasNA or ^12^ Has {DK;2}".
CString CQuestionnaire::GetFormattedScriptFromClosedCondition(const CString& keyword, const CQuestion& question,
                                                              const CCondition& leaf) const
{
    const ConditionType type = AsClosedTest(leaf.GetConditionType());
    // A list of its own, since the two erasures and later AddResponseList change it in place.
    std::vector<int32_t> ids = leaf.GetResponseIds();
    const bool notAsked = std::erase(ids, kNotAskedCode) > 0;
    const bool dontKnow = std::erase(ids, kDontKnowCode) > 0;

    CString script;
    // The two "no other" tests drop the not-asked code without a HasNA part. If it was their sole
    // code, the result is an empty text.
    if (notAsked && type != ConditionType::HasAndNoOther && type != ConditionType::HasAllAndNoOther)
        script = GetFormattedHasNA(question, type);
    // Nothing is left for the braces, so the text ends with the HasNA part, or is empty for an
    // empty list.
    if (ids.empty() && !dontKnow)
        return script;
    // Has is met by one of its codes, so its two parts are alternatives. HasNone and HasAll need
    // both parts to hold, as in "(not(^12^.HasNA)) and ^12^ HasNone {2}".
    if (!script.IsEmpty())
        script += type == ConditionType::Has ? u" or " : u" and ";
    script.AppendFormat(u"%s %s %s", ReferenceTo(question), keyword, AddResponseList(question, ids, dontKnow));
    return script;
}

CString CQuestionnaire::GetFormattedHasNA(const CQuestion& question, ConditionType type) const
{
    // HasNone needs the negated form; its own parentheses keep the "not" together when another
    // part follows.
    return Formatted(AsClosedTest(type) == ConditionType::HasNone ? u"(not(%s.HasNA))" : u"%s.HasNA",
                     ReferenceTo(question));
}

CString CQuestionnaire::AddResponseList(const CQuestion& question, std::vector<int32_t>& responseIds,
                                        bool withDontKnow) const
{
    // Overwrites the caller's list: from here on it holds positions instead of response codes. The
    // reserved codes must have been taken out before, which is why DK arrives as a flag.
    question.TransformCodeIntoOrder(responseIds);
    CString items = withDontKnow ? u"DK" : u"";
    for (const int32_t position : responseIds) {
        // Testing the text and not the loop count also sets the semicolon after a leading DK, as
        // in "{DK;1;3}".
        if (!items.IsEmpty())
            items += u';';
        AppendInteger(items, position);
    }
    return u"{" + items + u"}";
}

std::unique_ptr<CConditionVirtual> CQuestionnaire::CreateConditionFromScript(const CString& script) const
{
    return RecognizeScript(script, *this, kNoStartQuestion, Recogniser::Basic);
}

bool CQuestionnaire::IsScriptTranslatableIntoConditionBlock(const CString& script,
                                                            std::unique_ptr<CConditionVirtual>& condition) const
{
    // The caller's former tree is replaced even when the script is not recognised; it then holds
    // null.
    condition = CreateConditionFromScript(script);
    return condition != nullptr;
}

bool CQuestionnaire::IsConditionRecognized(const CPrecompiledScript& script, int& position,
                                           std::unique_ptr<CCondition>& leaf, int& key) const
{
    // The namespace must be written out, because inside the class the plain name finds this method
    // and not the free function.
    leaf = velto::IsConditionRecognized(script, position, *this, Recogniser::Basic, key);
    return leaf != nullptr;
}

void CQuestionnaire::SimplifyBlockWithIntervalConditions(std::unique_ptr<CConditionVirtual>& condition) const
{
    velto::SimplifyBlockWithIntervalConditions(condition);
}

// Brings the tree to one shape before writing it: a root whose children are blocks. The caller
// keeps its tree, since the root receives clones or a copy.
CString CQuestionnaire::GetAssistedConditionAsXML(const CConditionVirtual* condition) const
{
    if (!condition)
        return {};

    CConditionBlock root;
    const CConditionBlock* block = condition->AsBlock();
    if (!block) {
        // A bare leaf needs two levels around it: the root, then a block holding the clone.
        root.AddCondition(std::make_unique<CConditionBlock>());
        root.GetConditions().front()->AsBlock()->AddCondition(condition->Clone());
    } else if (!block->IsBlockOfBlocks()) {
        // A block that holds no blocks becomes the one child of the root.
        root.AddCondition(block->Clone());
    } else if (std::ranges::all_of(block->GetConditions(), [](const auto& child) { return child->IsBlock(); })) {
        // This tree already has the wanted shape, so it becomes the root itself; adding it as a
        // child would put its blocks one level too deep.
        root = *block;
    } else {
        // Blocks and leaves side by side do not fit the shape, so the result is empty, as it is
        // for null.
        return {};
    }

    CMarkup xml;
    root.ToXML(xml, *this);
    return xml.GetDoc();
}

}  // namespace velto
