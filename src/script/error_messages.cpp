/*
 * Links the numeric error codes of the script language to the texts that users read.
 * GetErrorFromParameter turns an expected parameter type into an error code, and
 * GetErrorMessageFromCode turns a code into a text in the wanted language through one constant
 * table. Neither keeps any state, and each code that the first returns has a row in the table, so
 * the two can be chained.
 */
#include <algorithm>
#include <iterator>

#include "foundation/static_tools.h"
#include "script/velto_language.h"

namespace velto {
namespace {

// One row of the table: a code and the id of its string resource. The text itself is not here,
// because it depends on the language asked for.
struct ErrorText {
    ScriptError::Code code;
    uint32_t stringId;
};

// The rows follow neither the code nor the string id, and they need not, because the lookup goes
// through them one by one. Each code should stand here once: with two rows for a code, the lower
// one would never be reached. A new error code needs a row here and a string under its id, or its
// message comes out empty.
constexpr ErrorText kErrorTexts[] = {
    {ScriptError::EmptyScript, 11095},
    {ScriptError::InvalidNumber, 11001},
    {ScriptError::LoneMarker, 11002},
    {ScriptError::MissingQuestionMarker, 11003},
    {ScriptError::UnknownQuestion, 11004},
    {ScriptError::ChapterNotAllowed, 11032},
    {ScriptError::MissingDateMarker, 11005},
    {ScriptError::InvalidDate, 11006},
    {ScriptError::MissingTimeMarker, 11007},
    {ScriptError::InvalidTime, 11008},
    {ScriptError::MissingStringMarker, 11011},
    {ScriptError::MissingSetMarker, 11009},
    {ScriptError::InvalidSet, 11010},
    {ScriptError::UnexpectedCharacter, 11012},
    {ScriptError::MissingValueMarker, 11046},
    {ScriptError::MissingEntryCodeMarker, 11047},
    {ScriptError::UnknownWord, 11106},
    {ScriptError::UnexpectedOperator, 11016},
    {ScriptError::UnexpectedParenthesis, 11013},
    {ScriptError::MissingParenthesis, 11014},
    {ScriptError::InvalidExpression, 11015},
    {ScriptError::AmbiguousSyntax, 11026},
    {ScriptError::UnexpectedValue, 11017},
    {ScriptError::UnexpectedBracket, 11028},
    {ScriptError::MissingBracket, 11029},
    {ScriptError::ValueExpected, 11023},
    {ScriptError::NumberExpected, 11027},
    {ScriptError::StringExpected, 11033},
    {ScriptError::DateExpected, 11034},
    {ScriptError::CannotAdd, 11018},
    {ScriptError::CannotSubtract, 11019},
    {ScriptError::CannotIntersect, 11020},
    {ScriptError::CannotMultiply, 11021},
    {ScriptError::CannotDivide, 11022},
    {ScriptError::CannotApplyModulo, 11035},
    {ScriptError::CannotCompare, 11024},
    {ScriptError::CannotApplyLogic, 11025},
    {ScriptError::InvalidIndex, 11030},
    {ScriptError::IndexNeedsArray, 11031},
    {ScriptError::TooManyValues, 11036},
    {ScriptError::MissingParameter, 11037},
    {ScriptError::MixedParameterTypes, 11038},
    {ScriptError::VariableNameExpected, 11039},
    {ScriptError::InvalidVariableName, 11040},
    {ScriptError::VariableAlreadyDefined, 11041},
    {ScriptError::UndefinedVariable, 11042},
    {ScriptError::SetExpected, 11043},
    {ScriptError::ArrayExpected, 11044},
    {ScriptError::TooManyParameters, 11048},
    {ScriptError::QuestionNotScaled, 11045},
    {ScriptError::DotNeedsObject, 11049},
    {ScriptError::MemberNeedsDot, 11050},
    {ScriptError::UnsupportedMember, 11051},
    {ScriptError::MissingQuestionObjectMarker, 11052},
    {ScriptError::UnexpectedDeclaration, 11053},
    {ScriptError::UnexpectedAssignment, 11054},
    {ScriptError::UninitialisedVariable, 11055},
    {ScriptError::VariableTypeChange, 11056},
    {ScriptError::ForSyntax, 11059},
    {ScriptError::IfSyntax, 11057},
    {ScriptError::MissingEndIf, 11061},
    {ScriptError::ElseAlreadyFound, 11062},
    {ScriptError::InconsistentReturn, 11058},
    {ScriptError::ParentLoopExpected, 11063},
    {ScriptError::QuestionNotInLoop, 11064},
    {ScriptError::LoopItemRepeated, 11065},
    {ScriptError::QuestionNotALoop, 11066},
    {ScriptError::QuestionNotClosed, 11067},
    {ScriptError::OutsideParentLoop, 11068},
    {ScriptError::NoCurrentPackage, 11069},
    {ScriptError::InvalidLabel, 11070},
    {ScriptError::BackwardGoto, 11071},
    {ScriptError::UndefinedLabel, 11072},
    {ScriptError::LabelAlreadyDefined, 11073},
    {ScriptError::WrongParameterType, 11075},
    {ScriptError::StringArrayExpected, 11076},
    {ScriptError::UnknownDynamicQuestion, 11077},
    {ScriptError::BreakSyntax, 11078},
    {ScriptError::WhileSyntax, 11079},
    {ScriptError::InvalidQuestion, 11074},
    {ScriptError::InvalidFunctionName, 11080},
    {ScriptError::InvalidFunctionDeclaration, 11081},
    {ScriptError::InvalidParameterName, 11082},
    {ScriptError::ParameterAlreadyDefined, 11083},
    {ScriptError::AsExpected, 11084},
    {ScriptError::InvalidType, 11085},
    {ScriptError::NestedFunction, 11086},
    {ScriptError::InvalidModuleDeclaration, 11087},
    {ScriptError::NestedModule, 11088},
    {ScriptError::InvalidModuleName, 11089},
    {ScriptError::UnexpectedModule, 11090},
    {ScriptError::UnknownModuleMember, 11091},
    {ScriptError::InvalidExport, 11092},
    {ScriptError::ModuleExpected, 11093},
    {ScriptError::UnknownModule, 11094},
    {ScriptError::DefaultValueExpected, 11096},
    {ScriptError::StackOverflow, 11097},
    {ScriptError::InfiniteLoop, 11098},
    {ScriptError::InvalidJson, 11099},
    {ScriptError::AccessorNeedsDictionary, 11100},
    {ScriptError::BooleanExpected, 11101},
    {ScriptError::VariantExpected, 11102},
    {ScriptError::ForbiddenKeyword, 11103},
    {ScriptError::CannotOpenImport, 11104},
    {ScriptError::CannotCompileImport, 11105},
};

}  // namespace

// Callers should be ready for an empty text, which is what a code without a row gives.
// InvalidNumber, for example, is found in the second row and loads string 11001 in the given
// language.
CString CVeltoLanguage::GetErrorMessageFromCode(int code, uint16_t language)
{
    // The projection compares only the `code` member of each row with the plain integer. The
    // search returns the end of the table when no row matches, so `row` must be tested before it
    // is used.
    const auto* row = std::ranges::find(kErrorTexts, code, &ErrorText::code);
    return row == std::end(kErrorTexts) ? CString() : CStaticTools::LoadStringForLanguage(row->stringId, language);
}

// Gives the error to report when an argument does not fit its parameter. An optional parameter
// shares the error of its required form, because what is expected is the same once an argument is
// given. OptionalNumber, for instance, gives NumberExpected, whose message is string 11027.
int CVeltoLanguage::GetErrorFromParameter(ParameterCode code)
{
    switch (code) {
    case ParameterCode::Number:
    case ParameterCode::OptionalNumber: return ScriptError::NumberExpected;
    case ParameterCode::String:
    case ParameterCode::OptionalString: return ScriptError::StringExpected;
    case ParameterCode::Date: return ScriptError::DateExpected;
    // A number array is reported as a set, with string 11043, and not with the general array
    // error, string 11044, that the next two codes give.
    case ParameterCode::NumberArray: return ScriptError::SetExpected;
    case ParameterCode::AnyArray:
    case ParameterCode::ElementOfObject: return ScriptError::ArrayExpected;
    // String arrays have an error of their own, so the message can name the element type.
    case ParameterCode::StringArray:
    case ParameterCode::OptionalStringArray: return ScriptError::StringArrayExpected;
    case ParameterCode::Boolean:
    case ParameterCode::OptionalBoolean: return ScriptError::BooleanExpected;
    case ParameterCode::Variant:
    case ParameterCode::OptionalVariant: return ScriptError::VariantExpected;
    // Parameter codes without a case of their own end here, so a newly added one gets this general
    // message until it is given a case.
    default: return ScriptError::WrongParameterType;
    }
}

}  // namespace velto
