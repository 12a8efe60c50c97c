// The "Question" element of the "Survey" XML.

#include <algorithm>

#include "model/question.h"
#include "model/xml_attribute.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

// Pairs a code with the word that stands for it in the XML. WriteName searches a table of these by
// code and ReadName by name, so one table serves both directions.
template <class Code>
struct NamedCode {
    Code code;
    std::u16string_view name;
};

// Unset has no entry on purpose of the lookup: it is what ReadName returns when no name matches.
constexpr NamedCode<ElementKind> kElementKinds[] = {
    {ElementKind::Chapter, u"chapter"},
    {ElementKind::Question, u"question"},
    {ElementKind::Loop, u"loop"},
};

// Types that are not listed here are written without a QuestionType attribute.
constexpr NamedCode<QuestionType> kQuestionTypes[] = {
    {QuestionType::Closed, u"closed"},
    {QuestionType::Date, u"date"},
    {QuestionType::Open, u"open"},
    {QuestionType::Numeric, u"numeric"},
};

// Loops use the same QuestionType attribute as questions, so the element type has to be known
// before the right table can be chosen.
constexpr NamedCode<LoopType> kLoopTypes[] = {
    {LoopType::Table, u"table"},
    {LoopType::Iteration, u"iteration"},
    {LoopType::Preliminary, u"preliminary"},
    {LoopType::Counter, u"counter"},
};

/// Writes nothing for a code without a name.
template <class Code, size_t Size>
void WriteName(CMarkup& xml, std::u16string_view attribute, const NamedCode<Code> (&names)[Size], Code code)
{
    const auto found = std::ranges::find(names, code, &NamedCode<Code>::code);
    if (found != std::end(names))
        WriteAttribute(xml, attribute, CString(found->name));
}

// Ignores case, so "Closed" and "closed" both give QuestionType::Closed. A missing attribute reads
// as an empty name, which matches no entry and gives Unset, just like an unknown word. Code must
// therefore have an Unset value.
template <class Code, size_t Size>
Code ReadName(const CMarkup& xml, std::u16string_view attribute, const NamedCode<Code> (&names)[Size])
{
    const CString name = ReadAttribute(xml, attribute, CString());
    const auto found = std::ranges::find_if(names, [&](const auto& entry) { return EqualsNoCase(entry.name, name); });
    return found != std::end(names) ? found->code : Code::Unset;
}

// True for the loops that have both a minimum and a maximum. A Counter loop has only a maximum,
// which the loop functions handle on their own.
bool HasResponseLimits(LoopType type)
{
    return type == LoopType::Iteration || type == LoopType::Preliminary;
}

// The writer and the reader both ask this, so a Table or Iteration loop neither writes nor reads a
// pause.
bool HasPause(LoopType type)
{
    return type == LoopType::Preliminary || type == LoopType::Counter;
}

// Writes to whatever element is current: the question's own element for a chapter, the
// "Modalities" element for a question with responses. The defaults must stay equal to those in
// ReadRotation.
void WriteRotation(CMarkup& xml, const CQuestion& question)
{
    WriteAttribute(xml, u"RotationType", question.GetOrdreReponse(), RotationType::None);
    WriteAttribute(xml, u"RotationSeed", question.GetRotationSeed(), -1);
}

void ReadRotation(const CMarkup& xml, CQuestion& question)
{
    question.SetOrdreReponse(ReadAttribute(xml, u"RotationType", RotationType::None));
    question.SetRotationSeed(ReadAttribute(xml, u"RotationSeed", -1));
}

void WriteResponseLimits(CMarkup& xml, const CQuestion& question)
{
    WriteAttribute(xml, u"MaxResponse", question.GetNbMaxReponse());
    WriteAttribute(xml, u"MinResponse", question.GetNbMinReponse());
}

// Without the attributes the limits are at most one response and no minimum.
void ReadResponseLimits(const CMarkup& xml, CQuestion& question)
{
    question.SetNbMaxReponse(ReadAttribute<int16_t>(xml, u"MaxResponse", 1));
    question.SetNbMinReponse(ReadAttribute<int16_t>(xml, u"MinResponse", 0));
}

// kEmptyNumber marks a bound that is not set. ReadBounds falls back to the same number, so a
// missing bound stays missing instead of turning into 0.
void WriteBounds(CMarkup& xml, const CQuestion& question)
{
    WriteAttribute(xml, u"Min", question.GetBorneMin(), kEmptyNumber);
    WriteAttribute(xml, u"Max", question.GetBorneMax(), kEmptyNumber);
}

void ReadBounds(const CMarkup& xml, CQuestion& question)
{
    question.SetBorneMin(ReadAttribute(xml, u"Min", kEmptyNumber));
    question.SetBorneMax(ReadAttribute(xml, u"Max", kEmptyNumber));
}

// The attributes after QuestionType depend on the type. ReadQuestionAttributes has the same cases,
// and a new attribute needs a line in both.
void WriteQuestionAttributes(CMarkup& xml, const CQuestion& question)
{
    WriteAttribute(xml, u"AllowDK", question.EstNonReponse());
    WriteAttribute(xml, u"Anonymity", question.GetAnonymity());
    WriteName(xml, u"QuestionType", kQuestionTypes, question.GetTypeQuestion());
    switch (question.GetTypeQuestion()) {
    case QuestionType::Closed:
        WriteAttribute(xml, u"Multiple", question.EstMultiple());
        WriteResponseLimits(xml, question);
        WriteAttribute(xml, u"SemiOpen", question.EstSemiOuverte(), false);
        WriteAttribute(xml, u"SemiOpenMandatory", question.IsSemiOpenMandatory(), false);
        WriteAttribute(xml, u"Ordered", question.EstClasse(), false);
        // The misspelling is part of the format.
        WriteAttribute(xml, u"Straighlining", question.GetStraightliningType(), StraightliningType::None);
        break;
    case QuestionType::Date:
        WriteAttribute(xml, u"DateType", question.GetDateType());
        WriteBounds(xml, question);
        break;
    case QuestionType::Open:
        // An open question keeps its maximum length in the field that holds the number of decimals
        // for a numeric one: 200 here means 200 characters, while 2 in the Numeric case means two
        // decimals.
        WriteAttribute(xml, u"MaxChars", question.GetNbreDecimal(), 0);
        WriteAttribute(xml, u"UseAsArray", question.IsTableau(), false);
        break;
    case QuestionType::Numeric:
        WriteBounds(xml, question);
        WriteAttribute(xml, u"Decimals", question.GetNbreDecimal());
        WriteAttribute(xml, u"NREntry", question.GetNREntry());
        break;
    default: break;
    }
}

void ReadQuestionAttributes(const CMarkup& xml, CQuestion& question)
{
    question.SetNonReponse(ReadAttribute(xml, u"AllowDK", false));
    question.SetAnonymity(ReadAttribute(xml, u"Anonymity", AnonymityType::None));
    const QuestionType type = ReadName(xml, u"QuestionType", kQuestionTypes);
    // An element without a known question type becomes a chapter. The return skips the type's own
    // settings, and ReadKindAttributes has already taken its question branch, so Pause and the
    // rotation are not read either.
    if (type == QuestionType::Unset) {
        question.SetTypeElement(ElementKind::Chapter);
        return;
    }

    question.SetTypeQuestion(type);
    // One answer is the maximum for every type here except Closed, where ReadResponseLimits
    // replaces it below.
    question.SetNbMaxReponse(1);
    switch (type) {
    case QuestionType::Closed:
        ReadResponseLimits(xml, question);
        // Needs the limits read just before: MaxResponse 3 makes the question multiple even if
        // Multiple is missing or false.
        question.SetMultiple(ReadAttribute(xml, u"Multiple", false) || question.GetNbMaxReponse() > 1);
        question.SetSemiOuverte(ReadAttribute(xml, u"SemiOpen", false));
        question.SetSemiOpenMandatory(ReadAttribute(xml, u"SemiOpenMandatory", false));
        question.SetClasse(ReadAttribute(xml, u"Ordered", false));
        question.SetStraightliningType(ReadAttribute(xml, u"Straighlining", StraightliningType::None));
        break;
    case QuestionType::Date:
        question.SetDateType(ReadAttribute(xml, u"DateType", DateType::DateAndTime));
        ReadBounds(xml, question);
        break;
    case QuestionType::Open:
        question.SetNbreDecimal(ReadAttribute<int16_t>(xml, u"MaxChars", 0));
        question.SetTableau(ReadAttribute(xml, u"UseAsArray", false));
        break;
    case QuestionType::Numeric:
        ReadBounds(xml, question);
        question.SetNbreDecimal(ReadAttribute<int16_t>(xml, u"Decimals", 0));
        question.SetNREntry(ReadAttribute(xml, u"NREntry", CString()));
        break;
    default: break;
    }
}

void WriteLoopAttributes(CMarkup& xml, const CQuestion& loop)
{
    const LoopType type = loop.GetLoopType();
    // A Table loop leaves AllowDK out, and ReadLoopAttributes then takes it as false.
    if (type != LoopType::Table)
        WriteAttribute(xml, u"AllowDK", loop.EstNonReponse());
    WriteAttribute(xml, u"DevelopInAnalyse", loop.IsDevelopperNiveau());
    WriteName(xml, u"QuestionType", kLoopTypes, type);
    if (HasResponseLimits(type))
        WriteResponseLimits(xml, loop);
    // A Counter loop stores its maximum alone, without MinResponse.
    if (type == LoopType::Counter)
        WriteAttribute(xml, u"MaxResponse", loop.GetNbMaxReponse());
    if (HasPause(type))
        WriteAttribute(xml, u"Pause", loop.EstArret(), true);
    WriteAttribute(xml, u"MaxVisibleIterations", loop.GetMaxVisibleResponses());
}

void ReadLoopAttributes(const CMarkup& xml, CQuestion& loop)
{
    loop.SetNonReponse(ReadAttribute(xml, u"AllowDK", false));
    loop.SetDevelopperNiveau(ReadAttribute(xml, u"DevelopInAnalyse", true));
    const LoopType type = ReadName(xml, u"QuestionType", kLoopTypes);
    // An unknown loop type leaves the type as it was. The tests below use the local value, so with
    // Unset they read neither limits nor pause.
    if (type != LoopType::Unset)
        loop.SetTypeQuestion(type);
    if (HasResponseLimits(type))
        ReadResponseLimits(xml, loop);
    if (type == LoopType::Counter)
        loop.SetNbMaxReponse(ReadAttribute<int16_t>(xml, u"MaxResponse", 1));
    // The default is true, as in WriteLoopAttributes, so a loop of these types pauses unless the
    // XML says otherwise.
    if (HasPause(type))
        loop.SetArret(ReadAttribute(xml, u"Pause", true));
    loop.SetMaxVisibleResponses(ReadAttribute(xml, u"MaxVisibleIterations", CString()));
}

// An element that is neither question, loop nor chapter gets no attributes beyond a possible
// ElementType.
void WriteKindAttributes(CMarkup& xml, const CQuestion& question)
{
    WriteName(xml, u"ElementType", kElementKinds, question.GetTypeElement());
    if (question.IsQuestion()) {
        WriteQuestionAttributes(xml, question);
    } else if (question.IsLoop()) {
        WriteLoopAttributes(xml, question);
    } else if (question.IsChapter()) {
        WriteAttribute(xml, u"Pause", question.EstArret(), true);
        WriteRotation(xml, question);
    }
}

void ReadKindAttributes(const CMarkup& xml, CQuestion& question)
{
    // Comes first because the tests below ask the question for its kind. A missing or unknown
    // ElementType sets Unset here and ends in the last branch.
    question.SetTypeElement(ReadName(xml, u"ElementType", kElementKinds));
    if (question.IsQuestion()) {
        ReadQuestionAttributes(xml, question);
    } else if (question.IsLoop()) {
        ReadLoopAttributes(xml, question);
    } else if (question.IsChapter()) {
        question.SetArret(ReadAttribute(xml, u"Pause", true));
        ReadRotation(xml, question);
    } else {
        // An unknown kind becomes a chapter without a pause, whereas a real chapter that lacks the
        // Pause attribute does pause.
        question.SetTypeElement(ElementKind::Chapter);
        question.SetArret(false);
    }
}

void WriteImportation(CMarkup& xml, const CQuestion& question)
{
    // AddElem makes the new element current, so the attributes below go to it and not to the
    // question.
    xml.AddElem(u"Importation");
    WriteAttribute(xml, u"Type", question.GetTypeImportation());
    WriteAttribute(xml, u"Closed", question.GetClosedImportationType());
    WriteAttribute(xml, u"Parameter", question.GetChaineImportation());
    WriteAttribute(xml, u"DB", question.GetBaseImportation());
    WriteAttribute(xml, u"Invisible", question.IsInvisibleWhenImported());
}

// Expects the "Importation" element to be current already; FromXML enters it and leaves it again.
void ReadImportation(const CMarkup& xml, CQuestion& question)
{
    question.SetTypeImportation(ReadAttribute(xml, u"Type", ImportType::None));
    question.SetClosedImportationType(ReadAttribute(xml, u"Closed", ClosedImportType::ByCaption));
    question.SetChaineImportation(ReadAttribute(xml, u"Parameter", CString()));
    question.SetBaseImportation(ReadAttribute(xml, u"DB", CString()));
    question.SetInvisibleWhenImported(ReadAttribute(xml, u"Invisible", false));
}

void WriteResponses(CMarkup& xml, const CQuestion& question)
{
    xml.AddElem(u"Modalities");
    // The link attributes are written only for a linked question. ReadResponses takes their
    // absence as no link and the source -1.
    if (question.GetTypeLiaison() != LinkType::None) {
        WriteAttribute(xml, u"LinkType", question.GetTypeLiaison());
        WriteAttribute(xml, u"LinkSource", question.GetCodeQuestionSource());
    }
    WriteRotation(xml, question);

    // Steps inside so that the responses become children of "Modalities". The matching OutOfElem
    // makes "Modalities" current again, so that an element added later would stand beside it.
    xml.IntoElem();
    for (int i = 0; i < question.GetNbreModalite(); ++i) {
        const CModalite& response = question.GetModalite(i);
        xml.AddElem(u"Modality");
        response.ToXML(xml);
    }
    xml.OutOfElem();
}

void ReadResponses(CMarkup& xml, CQuestion& question, int32_t languageId)
{
    question.SetTypeLiaison(ReadAttribute(xml, u"LinkType", LinkType::None));
    question.SetCodeQuestionSource(ReadAttribute(xml, u"LinkSource", -1));
    ReadRotation(xml, question);

    // Each search goes on from the child found last, and OutOfElem keeps that place, so the loop
    // visits the responses once each, in document order.
    while (xml.FindChildElem(u"Modality")) {
        xml.IntoElem();
        // The empty response is handed to the question first and filled afterwards, through the
        // index that AddModalite returns. The question owns it by the time FromXML runs.
        question.GetAdrModalite(question.AddModalite(std::make_unique<CModalite>()))->FromXML(xml, languageId);
        xml.OutOfElem();
    }
}

/// Makes the first child of that name the current element.
bool EnterChild(CMarkup& xml, std::u16string_view name)
{
    // Searching from the first child makes the order of the children irrelevant: "Modalities" may
    // stand before "Importation". If the name is not found, the current element stays the same, so
    // callers step out only after a true result.
    xml.ResetChildPos();
    return xml.FindChildElem(name) && xml.IntoElem();
}

}  // namespace

// The caller must have made the question's element current. Attributes have to be written before
// IntoElem, because after it the position is inside the element, where the children are added. No
// OutOfElem follows, so the method returns with the position still inside.
void CQuestion::ToXML(CMarkup& xml, int order) const
{
    WriteAttribute(xml, u"ID", GetCodeQuestion());
    WriteAttribute(xml, u"Shortcut", GetShortcut());
    // An order of -1 stands for none. FromXML does not read this attribute.
    WriteAttribute(xml, u"Order", order, -1);
    WriteAttribute(xml, u"System", IsSystem(), false);
    WriteKindAttributes(xml, *this);
    WriteAttribute(xml, u"Visible", EstVisible(), true);
    WriteAttribute(xml, u"InAnalyse", IsInAnalyse(), true);
    WriteAttribute(xml, u"Translated", IsTranslated(), true);
    WriteAttribute(xml, u"Quota", EstQuota(), false);
    // A deleted question stays in the list until a store removes it, and must not come back alive from the XML.
    WriteAttribute(xml, u"Deleted", IsDeleted(), false);
    CQuestionnaire::WriteVersionAttribute(xml, GetVersions(), m_questionnaire);
    CQuestionnaire::WriteTagAttribute(xml, GetTags(), m_questionnaire);

    xml.IntoElem();
    m_captions.ToXML(xml, m_questionnaire);
    CXMLTool::XMLWriteOptional(xml, u"UserData", GetUserData(), CString());
    // Leaving the element out is how None is stored; FromXML sets None before it looks for the
    // element.
    if (GetTypeImportation() != ImportType::None)
        WriteImportation(xml, *this);
    if (EstAModalite())
        WriteResponses(xml, *this);
}

// Expects the question's element to be current and leaves it current, since each child entered is
// left again. Missing attributes are set to defaults, so values the question had before do not
// remain in their place.
void CQuestion::FromXML(CMarkup& xml, int32_t languageId)
{
    SetCodeQuestion(ReadAttribute(xml, u"ID", 0));
    SetShortcut(ReadAttribute(xml, u"Shortcut", CString()));
    SetSystem(ReadAttribute(xml, u"System", false));
    // Fixes the element's kind and type before EstAModalite() is asked below.
    ReadKindAttributes(xml, *this);
    SetVisible(ReadAttribute(xml, u"Visible", true));
    SetInAnalyse(ReadAttribute(xml, u"InAnalyse", true));
    SetTranslated(ReadAttribute(xml, u"Translated", true));
    SetQuota(ReadAttribute(xml, u"Quota", false));
    SetDeleted(ReadAttribute(xml, u"Deleted", false));
    CQuestionnaire::ReadVersionAttribute(xml, m_settings.versions, m_questionnaire);
    CQuestionnaire::ReadTagsAttribute(xml, m_settings.tags, m_questionnaire);

    m_captions.FromXML(xml, languageId);
    SetUserData(ReadChildText(xml, u"UserData"));
    // Without this, a question that already had an import type would keep it when the XML has no
    // "Importation" element.
    SetTypeImportation(ImportType::None);
    if (EnterChild(xml, u"Importation")) {
        ReadImportation(xml, *this);
        xml.OutOfElem();
    }
    // The order of the tests matters: the element is entered only if the question can have
    // responses, so OutOfElem runs only after a successful entry.
    if (EstAModalite() && EnterChild(xml, u"Modalities")) {
        ReadResponses(xml, *this, languageId);
        xml.OutOfElem();
    }
    // Lets the caller search the children from the first one again.
    xml.ResetChildPos();
}

}  // namespace velto
