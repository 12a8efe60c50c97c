// A condition as a type and two texts, which is how archives and databases keep it; and the check of a leaf.

#include <algorithm>

#include "foundation/static_tools.h"
#include "model/question.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "script/velto_language.h"

namespace velto {
namespace {

// Files of one period give closed tests the oldest numbers plus 100, numeric ones those plus 200, and scripts 300.
constexpr int kOldClosedBase = 100;
constexpr int kOldNumericBase = 200;
constexpr int kOldScript = 300;

// The difference can be a number that ConditionType has no name for. The enum has a fixed
// underlying type, so such a value can still be held and compared.
ConditionType Minus(ConditionType type, int base)
{
    return static_cast<ConditionType>(static_cast<int>(type) - base);
}

// The pointer starts as null, so a lookup that sets nothing gives null, and callers must test for
// it.
const CQuestion* QuestionOf(const CQuestionnaire& questionnaire, int32_t id)
{
    const CQuestion* question = nullptr;
    questionnaire.FindQuestionById(id, question);
    return question;
}

// Accepts a response test only when the question has responses and the listed ids are among those
// known for it, for the source it is linked to, or the special codes. An id listed twice passes.
ConditionError::Code CheckResponses(const CQuestionnaire& questionnaire, const CQuestion& question,
                                    const CCondition& leaf)
{
    if (!question.EstAModalite())
        return ConditionError::WrongKindOfQuestion;

    // These codes are accepted whether or not the question offers such an answer.
    std::vector<int32_t> known = {kDontKnowCode, kNotAskedCode, kSemiOpenCode};
    question.GetAllModalityCodes(known, true);
    // A linked question that has no source pointer still names its source by id, so the source's
    // codes are fetched through the questionnaire. If that id finds nothing, the check goes on
    // with the codes gathered so far.
    if (question.GetTypeLiaison() != LinkType::None && !question.GetQuestionSource()) {
        if (const CQuestion* source = QuestionOf(questionnaire, question.GetCodeQuestionSource()))
            source->GetAllModalityCodes(known, true);
    }
    const std::vector<int32_t>& ids = leaf.GetResponseIds();
    // The test for an empty list is needed because all_of holds for an empty range, which would
    // let a test of no response pass.
    const bool valid = !ids.empty() && std::ranges::all_of(ids, [&](int32_t id) { return IndexOf(known, id) >= 0; });
    return valid ? ConditionError::None : ConditionError::BadResponses;
}

ConditionError::Code CheckValues(const CQuestion& question, const CCondition& leaf)
{
    if (!question.EstNumeriqueLibre())
        return ConditionError::WrongKindOfQuestion;
    // Tests such as Less or Equal read the minimum only, while Between and Outside need both
    // bounds.
    const bool needsSecond = !TestsOneValue(leaf.GetConditionType());
    if (leaf.GetValueMin() == kEmptyNumber || (needsSecond && leaf.GetValueMax() == kEmptyNumber))
        return ConditionError::MissingValue;
    // Equal bounds pass: 5 and 5 is an interval of one value, but 7 and 5 is reversed.
    const bool reversed = needsSecond && leaf.GetValueMax() < leaf.GetValueMin();
    return reversed ? ConditionError::ValuesReversed : ConditionError::None;
}

// Compiles the script with the leaf's question as the current one and keeps only the verdict. The
// compiled stack, the error number and its position are dropped.
ConditionError::Code CheckScript(const CQuestionnaire& questionnaire, const CCondition& leaf)
{
    CPrecompiledScript script;
    std::unique_ptr<CToken> result;
    int error = 0;
    int position = 0;
    int length = 0;
    const bool valid = MakeCompiler(ScriptDialect::Interview, questionnaire, leaf.GetQuestionId())
                           ->VerifyScript(leaf.GetScript(), ScriptMode::ById, script, error, position, length, result);
    return valid ? ConditionError::None : ConditionError::BadScript;
}

}  // namespace

// Tries the numberings from the most specific to the plain one. For example 103 becomes 3 and then
// 12 + 3 = 15, HasAndNoOther, while 105 becomes 5 and then Script. A number that fits no old range
// comes back unchanged.
ConditionType CFiltre::ToNewConditionTypeFromClosed(ConditionType type)
{
    const int code = static_cast<int>(type);
    if (code >= kOldClosedBase && code <= kOldClosedBase + 5)
        return AsClosedTest(Minus(type, kOldClosedBase));
    // Always and NotAsked are also met with the numeric base on closed questions: 210 gives Always
    // and 226 gives NotAsked.
    const ConditionType shared = Minus(type, kOldNumericBase);
    if (shared == ConditionType::Always || shared == ConditionType::NotAsked)
        return shared;
    return code == kOldScript ? ConditionType::Script : AsClosedTest(type);
}

// Ten numbers follow the base here, against six for closed questions. 207 becomes 7 and then 17 +
// 7 = 24, Outside; 209 becomes 9 and then Script.
ConditionType CFiltre::ToNewConditionTypeFromNumeric(ConditionType type)
{
    const int code = static_cast<int>(type);
    if (code >= kOldNumericBase && code <= kOldNumericBase + 9)
        return AsNumericTest(Minus(type, kOldNumericBase));
    return code == kOldScript ? ConditionType::Script : AsNumericTest(type);
}

// The inverse of LeafFromFlatForm, except that the question id has no place in the result. The
// text is written only for a script; for other types it keeps what the caller passed in.
void CCondition::GetValues(ConditionType& type, CString& text, CString& values,
                           const CQuestionnaire& /*questionnaire*/) const
{
    type = m_type;
    values.Empty();
    // An interval from 5 to 10 is written as 5@10. LeafFromFlatForm splits on the same two
    // separators, so they must change together.
    if (m_type == ConditionType::Script)
        text = m_script;
    else if (TestsResponses(m_type))
        CStaticTools::WriteTokensLong(values, u';', m_responseIds);
    else if (TestsOneValue(m_type) || m_type == ConditionType::DontKnow)
        values.Format(u"%.16g", m_valueMin);
    else if (TestsInterval(m_type))
        values.Format(u"%.16g@%.16g", m_valueMin, m_valueMax);
}

// A block does not fit in a list of values, so the whole tree goes into the text as XML. The
// values are left as the caller passed them.
void CConditionBlock::GetValues(ConditionType& type, CString& text, CString& /*values*/,
                                const CQuestionnaire& questionnaire) const
{
    CMarkup xml;
    ToXML(xml, questionnaire);
    type = ConditionType::Block;
    text = xml.GetDoc();
}

// The result refers either to the filter's own condition or to the leaf put into `built`, so the
// caller must keep `built` alive as long as it uses the reference.
const CConditionVirtual& CFiltre::GetConditionToStore(std::unique_ptr<CConditionVirtual>& built,
                                                      const CQuestionnaire& questionnaire) const
{
    if (m_condition)
        return *m_condition;
    built = LeafFromFlatForm(m_rule.startQuestionId, m_rule.storedType, m_rule.storedText, m_rule.storedValues,
                             questionnaire);
    return *built;
}

void CFiltre::GetStoredCondition(ConditionType& type, CString& text, CString& values,
                                 const CQuestionnaire& questionnaire) const
{
    std::unique_ptr<CConditionVirtual> built;
    const CConditionVirtual& condition = GetConditionToStore(built, questionnaire);
    const CCondition* leaf = condition.AsLeaf();
    if (leaf && leaf->m_type == ConditionType::Unset) {
        // A leaf that tests nothing never holds. The flat form keeps it as type 0, a test of no response, which
        // never holds either, whatever the question: "always" or the values of an earlier condition would run it.
        type = static_cast<ConditionType>(0);
        text.Empty();
        values.Empty();
        return;
    }
    // The flat form of a leaf has no question id, and reading it back assumes the start question.
    // A leaf on question 15 in a routing that starts at 12 would thus come back as a test of 12.
    // Always and Script are outside this range and stay flat.
    const bool testsAnotherQuestion = leaf && leaf->m_type >= ConditionType::Has &&
                                      leaf->m_type <= ConditionType::NotAsked && leaf->m_questionId > 0 &&
                                      leaf->m_questionId != m_rule.startQuestionId;
    if (!testsAnotherQuestion) {
        condition.GetValues(type, text, values, questionnaire);
        return;
    }
    // The XML of a block is used to carry the question id. The block owns its children, so it gets
    // a clone and the filter's condition stays untouched.
    CConditionBlock block;
    block.AddCondition(leaf->Clone());
    block.GetValues(type, text, values, questionnaire);
}

bool CFiltre::SetStoredCondition(ConditionType type, const CString& text, const CString& values,
                                 const CQuestionnaire& questionnaire, CString& error)
{
    // The stored form is kept before anything is parsed. GetConditionToStore rebuilds a leaf from
    // it when the filter holds no condition.
    m_rule.storedType = type;
    m_rule.storedText = text;
    m_rule.storedValues = values;
    // Flat leaves are taken as they come and cannot fail here; whether they make sense is for
    // CheckCondition to say. Only a block has text to parse that can give an error.
    if (type != ConditionType::Block) {
        CreateCondition(m_rule.startQuestionId, type, text, values, questionnaire);
        return true;
    }
    return ReadStoredConditionBlock(text, questionnaire, error);
}

std::unique_ptr<CCondition> CFiltre::LeafFromFlatForm(int32_t questionId, ConditionType type, const CString& text,
                                                      const CString& values, const CQuestionnaire& questionnaire)
{
    // Old numbers mean different things by kind of question: 3 becomes HasAndNoOther on a closed
    // question and GreaterOrEqual on a numeric one. An unknown question is read as closed.
    if (type < ConditionType::Always) {
        const CQuestion* question = QuestionOf(questionnaire, questionId);
        // Unset without a question means no condition at all, so it becomes Always, which the
        // conversion below leaves alone. With a known question it stays Unset.
        if (!question && type == ConditionType::Unset)
            type = ConditionType::Always;
        const bool numeric = question && question->EstNumeriqueLibre();
        type = numeric ? ToNewConditionTypeFromNumeric(type) : ToNewConditionTypeFromClosed(type);
    }

    auto leaf = std::make_unique<CCondition>();
    leaf->m_questionId = questionId;
    leaf->m_type = type;
    if (type == ConditionType::Script) {
        leaf->m_script = text;
    } else if (TestsResponses(type)) {
        CStaticTools::ReadStringSeparatorVectorLong(values, u';', leaf->m_responseIds);
    } else {
        std::vector<double> numbers;
        CStaticTools::FindTokensDouble(values, u'@', numbers, true);
        if ((TestsOneValue(type) || type == ConditionType::DontKnow) && !numbers.empty())
            leaf->m_valueMin = numbers[0];
        // Both bounds are taken or neither, so a text with one number or three leaves them as the
        // new leaf had them.
        if (TestsInterval(type) && numbers.size() == 2) {
            leaf->m_valueMin = numbers[0];
            leaf->m_valueMax = numbers[1];
        }
    }
    return leaf;
}

void CFiltre::CreateCondition(int32_t questionId, ConditionType type, const CString& text, const CString& values,
                              const CQuestionnaire& questionnaire)
{
    m_condition = LeafFromFlatForm(questionId, type, text, values, questionnaire);
}

bool CFiltre::CheckCondition(const CQuestionnaire* questionnaire, const CCondition& leaf, int& error) const
{
    // A question can only be found through a questionnaire, so once it is not null the
    // questionnaire may be dereferenced below. An unknown question is reported first, even for
    // Always or a script.
    const CQuestion* question = questionnaire ? QuestionOf(*questionnaire, leaf.GetQuestionId()) : nullptr;
    const ConditionType type = leaf.GetConditionType();
    if (!question)
        error = ConditionError::UnknownQuestion;
    else if (type < ConditionType::Always || type > ConditionType::DontKnow)
        error = ConditionError::BadType;
    else if (type == ConditionType::Always)
        error = ConditionError::None;
    else if (type == ConditionType::Script)
        error = CheckScript(*questionnaire, leaf);
    else
        error = TestsResponses(type) ? CheckResponses(*questionnaire, *question, leaf) : CheckValues(*question, leaf);
    return error == ConditionError::None;
}

// Counts levels below the starting node: a lone leaf at depth 0 gives 0, a block of leaves 1, and
// a block inside a block 2. A null condition counts like a leaf.
int CFiltre::CheckDepthOfBlock(const CConditionVirtual* condition, int depth)
{
    int deepest = depth;
    if (const CConditionBlock* block = condition ? condition->AsBlock() : nullptr) {
        for (const auto& child : block->GetConditions())
            deepest = std::max(deepest, CheckDepthOfBlock(child.get(), depth + 1));
    }
    return deepest;
}

}  // namespace velto
