/*
 * Translates questions and responses to and from their portal rows. Columns that match one
 * property are listed once, in functions that take a link, and the link that the caller passes
 * decides whether the list reads or writes. The element type, the visibility and the named
 * settings need a decision or a conversion and have functions of their own. On reading, the
 * element type is set first, because the later steps ask the question what kind it is.
 */
#include "storage/portal/question_columns.h"

#include "foundation/static_tools.h"
#include "model/question.h"
#include "storage/portal/portal_codes.h"
#include "storage/portal/portal_rows.h"

namespace velto {
namespace {

// One combination of the four properties that the model keeps apart and the row keeps as a single
// number, which is the entry's position in kElementTypes.
struct ElementType {
    ElementKind kind;
    QuestionType type = {};
    bool multiple = false;
    BundleType bundle = BundleType::None;
};

// The model keeps a loop's type in the same property as a question's type, hence the cast. Of the
// loops, the preliminary one alone is also multiple.
constexpr ElementType Loop(LoopType type)
{
    return {ElementKind::Loop, static_cast<QuestionType>(type), type == LoopType::Preliminary};
}

/// By their [Type]. The first stands for everything that is not listed.
constexpr ElementType kElementTypes[] = {
    {ElementKind::Chapter},
    {ElementKind::Question, QuestionType::Closed},
    {ElementKind::Question, QuestionType::Closed, true},
    {ElementKind::Question, QuestionType::Numeric},
    {ElementKind::Question, QuestionType::Open},
    {ElementKind::Question, QuestionType::Date},
    Loop(LoopType::Table),
    Loop(LoopType::Iteration),
    Loop(LoopType::Preliminary),
    Loop(LoopType::Counter),
    {.kind = ElementKind::Chapter, .bundle = BundleType::Plain},
    {.kind = ElementKind::Chapter, .bundle = BundleType::OfLoop},
    {.kind = ElementKind::Chapter, .bundle = BundleType::OfQuestions},
};

// The inverse of the look-up in ReadQuestionColumns. The position of the first fitting entry is
// the stored code: a multiple closed question gives 2, a numeric one 3, a bundle of questions 12.
// Moving or removing an entry would therefore change the meaning of rows already stored.
int32_t TypeCodeOf(const CQuestion& question)
{
    const auto found = std::ranges::find_if(kElementTypes, [&](const ElementType& listed) {
        if (listed.kind != question.GetTypeElement())
            return false;
        // Chapters are told apart by their bundle alone, whatever question type they carry.
        if (question.IsChapter())
            return listed.bundle == question.GetBundleType();
        // Multiplicity separates the two closed entries and is ignored elsewhere. If it were
        // compared for all, a numeric question marked as multiple would fit no entry and be stored
        // as 0.
        return listed.type == question.GetTypeQuestion() &&
               (!question.Is(QuestionType::Closed) || listed.multiple == question.EstMultiple());
    });
    // An element that fits no entry gets the code of a plain chapter, and is read back as one.
    return found == std::end(kElementTypes) ? 0 : static_cast<int32_t>(found - kElementTypes);
}

// Both directions ask this, so that a row's visibility is read by the same rule by which it was
// written.
bool CanPause(const CQuestion& question)
{
    return question.IsChapter() || question.Is(LoopType::Preliminary) || question.Is(LoopType::Counter);
}

PortalVisibility VisibilityOf(const CQuestion& question)
{
    if (!question.EstVisible())
        return PortalVisibility::Hidden;
    // A visible chapter without a stop is stored as WithoutPause. A closed question in the same
    // state is stored as Visible, because the distinction does not exist for its kind.
    return CanPause(question) && !question.EstArret() ? PortalVisibility::WithoutPause : PortalVisibility::Visible;
}

// Names each column with its getter and setter. Row is deduced as const when reading and as
// mutable when writing, so one list serves both directions, and a column added here is read and
// written alike.
template <class Row, class Link>
void LinkQuestionColumns(Row& row, const CQuestion& question, Link link)
{
    using Q = CQuestion;
    link(row.m_id, &Q::GetCodeQuestion, &Q::SetCodeQuestion);
    link(row.m_shortcut, &Q::GetShortcut, &Q::SetShortcut);
    link(row.m_allowsNoResponse, &Q::EstNonReponse, &Q::SetNonReponse);
    link(row.m_noResponseEntry, &Q::GetNREntry, &Q::SetNREntry);
    // Two columns share one property, and the question itself tells which of them applies. When
    // reading, its type must therefore be set before this function runs.
    link(question.EstOuverte() ? row.m_arrayColumnsCount : row.m_decimalPrecision, &Q::GetNbreDecimal,
         &Q::SetNbreDecimal);
    link(row.m_pattern, &Q::GetPattern, &Q::SetPattern);
    link(row.m_minValue, &Q::GetBorneMin, &Q::SetBorneMin, kEmptyNumber);
    link(row.m_maxValue, &Q::GetBorneMax, &Q::SetBorneMax, kEmptyNumber);
    link(row.m_minResponseCount, &Q::GetNbMinReponse, &Q::SetNbMinReponse);
    link(row.m_maxResponseCount, &Q::GetNbMaxReponse, &Q::SetNbMaxReponse);
    link(row.m_isMinResponseCountFixed, &Q::IsNbMinResponseFixed, &Q::SetNbMinResponseFixed);
    link(row.m_isMaxResponseCountFixed, &Q::IsNbMaxResponseFixed, &Q::SetNbMaxResponseFixed);
    link(row.m_maxVisibleResponses, &Q::GetMaxVisibleResponses, &Q::SetMaxVisibleResponses);
    link(row.m_linkType, &Q::GetTypeLiaison, &Q::SetTypeLiaison);
    link(row.m_linkedQuestionId, &Q::GetCodeQuestionSource, &Q::SetCodeQuestionSource, -1);
    link(row.m_isLevelLinked, &Q::IsLevelLink, &Q::SetLevelLink);
    link(row.m_rotationType, &Q::GetOrdreReponse, &Q::SetOrdreReponse);
    link(row.m_rotationSeed, &Q::GetRotationSeed, &Q::SetRotationSeed);
    link(row.m_dateTimeType, &Q::GetDateType, &Q::SetDateType);
    link(row.m_mergingPageElementId, &Q::GetMergingPageElementId, &Q::SetMergingPageElementId, -1);
    link(row.m_isVisibleInAnalyse, &Q::IsInAnalyse, &Q::SetInAnalyse);
    link(row.m_isLevelDeveloped, &Q::IsDevelopperNiveau, &Q::SetDevelopperNiveau);
    link(row.m_isScaled, &Q::EstEchelle, &Q::SetEchelle);
    link(row.m_isRanked, &Q::EstClasse, &Q::SetClasse);
    link(row.m_isProbability, &Q::IsProbabilityQuestion, &Q::SetProbabilityQuestion);
    link(row.m_isRecordable, &Q::IsRecording, &Q::SetRecording);
    link(row.m_isUppercase, &Q::IsUppercase, &Q::SetUppercase);
    link(row.m_isUsedAsArray, &Q::IsTableau, &Q::SetTableau);
    link(row.m_ivrNumber, &Q::GetIVRNumber, &Q::SetIVRNumber);
    link(row.m_userData, &Q::GetUserData, &Q::SetUserData);
    link(row.m_anonymisationType, &Q::GetAnonymity, &Q::SetAnonymity);
    link(row.m_straightLiningDetectionType, &Q::GetStraightliningType, &Q::SetStraightliningType);
}

template <class Row, class Link>
void LinkResponseColumns(Row& row, Link link)
{
    using R = CModalite;
    link(row.m_id, &R::GetCode, &R::SetCode);
    link(row.m_type, &R::GetType, &R::SetType);
    link(row.m_baseType, &R::GetBaseType, &R::SetBaseType);
    link(row.m_rotationBehaviour, &R::GetRotationBehaviour, &R::SetRotationBehaviour);
    link(row.m_entryCode, &R::GetEntryCode, &R::SetEntryCode);
    link(row.m_factor, &R::GetValue, &R::SetValue, kEmptyNumber);
    link(row.m_isExclusive, &R::IsExclusive, &R::SetExclusive);
    link(row.m_isSelectable, &R::IsSelectable, &R::SetSelectable);
    link(row.m_semiOpenQuestionId, &R::GetSemiOpenQuestionID, &R::SetSemiOpenQuestionID, 0);
    link(row.m_userData, &R::GetUserData, &R::SetUserData);
}

// The names are the keys under which the settings are stored. After a change of name, the values
// stored under the old one would be passed over when read.
template <class Link>
void LinkSettings(Link link)
{
    using Q = CQuestion;
    link(u"ImportationType", &Q::GetTypeImportation, &Q::SetTypeImportation);
    link(u"ImportationString", &Q::GetChaineImportation, &Q::SetChaineImportation);
    link(u"ImportationBase", &Q::GetBaseImportation, &Q::SetBaseImportation);
    link(u"ImportationClosedType", &Q::GetClosedImportationType, &Q::SetClosedImportationType);
    link(u"IsInvisibleWhenImported", &Q::IsInvisibleWhenImported, &Q::SetInvisibleWhenImported);
    link(u"FastFinderBase", &Q::GetFastFinderBase, &Q::SetFastFinderBase);
    link(u"FastFinderQuery", &Q::GetFastFinderQuery, &Q::SetFastFinderQuery);
    link(u"FastFinderMustMatch", &Q::IsFastFinderMustMatch, &Q::SetFastFinderMustMatch);
    link(u"HierarchicalType", &Q::GetHierarchicalType, &Q::SetHierarchicalType);
    link(u"HierarchicalSeparator", &Q::GetHierarchicalSeparator, &Q::SetHierarchicalSeparator);
    link(u"HierarchicalDefaultDisplay", &Q::GetHierarchicalDefaultDisplay, &Q::SetHierarchicalDefaultDisplay);
}

constexpr char16_t kDefaultSeparator = u'\\';

/// Empty for the default.
template <class Value>
CString SettingText(const Value& value)
{
    // Text goes through as it is. A separator u'/' gives "/" and the backslash gives nothing; true
    // gives "1" and false nothing; an enum gives its number, or nothing when it is zero.
    if constexpr (std::is_same_v<Value, CString>)
        return value;
    else if constexpr (std::is_same_v<Value, char16_t>)
        return value == kDefaultSeparator ? CString() : CString() + value;
    else
        return value == Value() ? CString() : Formatted(u"%d", static_cast<int32_t>(value));
}

/// Leaves the value when the text does not parse.
template <class Value>
void ParseSetting(const CString& text, Value& value)
{
    if constexpr (std::is_same_v<Value, CString>) {
        value = text;
    } else if constexpr (std::is_same_v<Value, char16_t>) {
        // The first character counts and the rest is dropped. Empty text means the default
        // separator, matching what SettingText gives for it.
        value = text.IsEmpty() ? kDefaultSeparator : text[0];
    } else if constexpr (std::is_same_v<Value, bool>) {
        CStaticTools::IsBool(text, value);
    } else if (int32_t number;
               CStaticTools::IsInt(text, number) && std::in_range<std::underlying_type_t<Value>>(number)) {
        // What arrives here is an enum. The range check keeps out numbers that its underlying type
        // cannot hold: in an unsigned type of 8 bits, 300 would otherwise turn into 44.
        value = static_cast<Value>(number);
    }
}

}  // namespace

void ReadQuestionColumns(const CTblQuestionsPortal& row, CQuestion& question)
{
    // A code outside the table, such as 13 or -1, is read as entry 0, a plain chapter.
    const ElementType& type = kElementTypes[IsValidIndex(kElementTypes, row.m_type) ? row.m_type : 0];
    question.SetTypeElement(type.kind);
    question.SetTypeQuestion(type.type);
    question.SetBundleType(type.bundle);
    question.SetMultiple(type.multiple);

    LinkQuestionColumns(row, question, IntoObject<CQuestion>{question});
    // The column says the opposite of the property, here and in the three other functions that
    // convert it.
    question.SetTranslated(!row.m_isExcludedFromTranslation);
    question.SetIncrementQuestionID(ValueOr(row.m_questionIdToIncrement, 0));

    const auto visibility = static_cast<PortalVisibility>(row.m_visibility);
    // Any other code, known or not, makes the question invisible.
    question.SetVisible(visibility == PortalVisibility::Visible || visibility == PortalVisibility::WithoutPause);
    // Asks for the kind set above. For kinds that cannot pause, the stop property is left
    // untouched.
    if (CanPause(question))
        question.SetArret(visibility == PortalVisibility::Visible);
}

void WriteQuestionColumns(const CQuestion& question, CTblQuestionsPortal& row)
{
    row.m_type = TypeCodeOf(question);
    LinkQuestionColumns(row, question, IntoRow<CQuestion>{question});
    row.m_isExcludedFromTranslation = !question.IsTranslated();
    row.m_questionIdToIncrement = question.GetIncrementQuestionID();
    row.m_visibility = StoredCode(VisibilityOf(question));
}

void FromPortalQuestionSettings(const QuestionSettings& settings, CQuestion& question)
{
    LinkSettings([&](const char16_t* name, auto get, auto set) {
        if (const auto setting = settings.find(name); setting != settings.end()) {
            // The current value gives ParseSetting its type, and is what gets set again when the
            // text does not parse.
            auto value = (question.*get)();
            ParseSetting(setting->second, value);
            (question.*set)(value);
        }
    });
}

void ToPortalQuestionSettings(const CQuestion& question, QuestionSettings& settings)
{
    LinkSettings([&](const char16_t* name, auto get, auto /*set*/) {
        // A default adds nothing, but it does not remove an entry that the map already has. The
        // caller should pass an empty map to get the question's settings alone.
        if (const CString text = SettingText((question.*get)()); !text.IsEmpty())
            settings[name] = text;
    });
}

void ReadResponseColumns(const CTblResponsesPortal& row, CModalite& response)
{
    // Where the response stands in its tree is not set here; Take reads the parent and position
    // from the same row.
    LinkResponseColumns(row, IntoObject<CModalite>{response});
    response.SetTranslated(!row.m_isExcludedFromTranslation);
}

void WriteResponseColumns(const CModalite& response, CTblResponsesPortal& row)
{
    LinkResponseColumns(row, IntoRow<CModalite>{response});
    row.m_isExcludedFromTranslation = !response.IsTranslated();
}

}  // namespace velto
