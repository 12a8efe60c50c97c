// Languages, the keys of interview messages ("Message"), and the errors in a page's answers.

#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/language.h"
#include "platform/encoding.h"
#include "platform/locale.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Id = MasquePropertyId;
using Object = ObjectType;

// Message keys are registered with codes from 1, so 0 is free to mean that a text is no message
// key.
constexpr int16_t kNoMessage = 0;

int16_t MessageCodeOf(const CKeywordMap& keywords, const CString& key)
{
    // One word can have several meanings in the table: "Id" is a property of a language and also
    // of an entry error. Find gives only the first meaning, so the whole chain of homonyms has to
    // be walked.
    for (const CKeyword* meaning = keywords.Find(key); meaning; meaning = meaning->GetHomonym()) {
        // Both tests are needed. The word "Message" is registered with its own token type and as a
        // property of entry errors; neither of these is a message key, and only the pair of
        // conditions turns both away.
        if (meaning->GetType() == TokenType::Property && meaning->GetTargetObjectType() == Object::Message)
            return meaning->GetFunctionID();
    }
    return kNoMessage;
}

/// The locale of the call's object, or the interview's when the object holds no language.
int32_t LocaleOf(CMasqueCall& call)
{
    const auto* language = call.Object<CLanguage>(0);
    // The id of a language serves directly as its locale id. The fallback reads the interview, so
    // it throws in an object that only compiles.
    return language ? static_cast<int32_t>(language->GetId()) : call.Interview().GetLanguageId();
}

}  // namespace

// Adds the fixed words first and then one word for each message key. The id in a row is what the
// row's run function switches on, so a new property needs both a row here and a case there.
void CMasqueLanguage::AddLanguageMethodsAndProperties(CKeywordMap& keywords)
{
    using Takes = ParameterCode;
    constexpr TokenType kProperty = TokenType::Property;
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Message", TokenType::Message},
        {u"Abbr", kProperty, Id::Abbr, Object::Language, {}, Object::String, RunPropertyLanguage},
        {u"CultureInfo", kProperty, Id::CultureInfo, Object::Language, {}, Object::String, RunPropertyLanguage},
        {u"Id", kProperty, Id::Id, Object::Language, {}, Object::Number, RunPropertyLanguage},
        {u"Name", kProperty, Id::Name, Object::Language, {}, Object::String, RunPropertyLanguage},
        {u"Translate", TokenType::Method, MasqueMethodId::Translate, Object::Language,
            {Takes::String, Takes::OptionalVariant, Takes::OptionalVariant, Takes::OptionalVariant}, Object::String,
            RunMethodLanguage},
    };
    // clang-format on
    keywords.AddKeywords(kRows);

    // The upper bound is included. Codes without a key are skipped, so the numbering may have
    // gaps.
    for (int16_t code = 1; code <= MessageCode::Last; ++code) {
        // The message code is stored as the function id of the keyword. MessageCodeOf reads it
        // back to find the message text, and RunPropertyMessage reads it back to find the key.
        if (const CString key = CMasqueSaisie::FromErrorCodeToKey(code); !key.IsEmpty())
            keywords.AddKeyword(key, {kProperty,
                                      static_cast<MessageCode::Code>(code),
                                      Object::Message,
                                      {},
                                      Object::String,
                                      RunPropertyMessage});
    }
}

// These words also belong to the language object and run through RunPropertyLanguage, but there
// they answer even when the call's object holds no language, by way of LocaleOf.
void CMasqueLanguage::AddLocaleProperties(CKeywordMap& keywords)
{
    constexpr auto property = [](const char16_t* name, Id id) {
        return KeywordRow{name, TokenType::Property, id, Object::Language, {}, Object::String, RunPropertyLanguage};
    };
    static constexpr KeywordRow kRows[] = {
        property(u"DateFormat", Id::DateFormat),
        property(u"DecimalSeparator", Id::DecimalSeparator),
        property(u"ThousandSeparator", Id::ThousandSeparator),
    };
    keywords.AddKeywords(kRows);
}

// The result type differs from row to row and must agree with what RunPropertyError stores for the
// same id: "FromQuestion" gives a question value, which is an entry position, and not a text.
void CMasqueLanguage::AddEntryErrorProperties(CKeywordMap& keywords)
{
    constexpr auto property = [](const char16_t* name, Id id, Object result) {
        return KeywordRow{name, TokenType::Property, id, Object::EntryError, {}, result, RunPropertyError};
    };
    static constexpr KeywordRow kRows[] = {
        property(u"Blocking", Id::Blocking, Object::Boolean),
        property(u"FromQuestion", Id::FromQuestion, Object::Question),
        property(u"Id", Id::Id, Object::Number),
        property(u"Key", Id::Key, Object::String),
        property(u"Message", Id::Message, Object::String),
    };
    keywords.AddKeywords(kRows);
}

// The first four cases describe the language object and give an empty value without one. The last
// three describe a locale and fall back on the interview's language instead.
bool CMasqueLanguage::RunPropertyLanguage(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const auto* object = call.Object<CLanguage>(0);
    CTokenRunValue& result = call.Result();
    // Only the two separators call this, so the other properties look up no locale.
    const auto locale = [&]() -> const LocaleInfo& { return GetLocale(static_cast<LCID>(LocaleOf(call))); };
    switch (call.GetId<Id>()) {
    case Id::Abbr: result.SetValue(object ? object->GetAbbreviation() : CString()); break;
    case Id::CultureInfo: result.SetValue(object ? FromUtf8(object->GetIETFName()) : CString()); break;
    case Id::Id: result.SetValue(object ? object->GetId() : CTokenRunValue::kEmpty); break;
    case Id::Name: result.SetValue(object ? object->GetName() : CString()); break;
    // The date format is asked of the questionnaire, while the separators come from the locale
    // table.
    case Id::DateFormat: result.SetValue(call.Questionnaire().GetShortDateFormat(LocaleOf(call))); break;
    case Id::DecimalSeparator: result.SetValue(CString(locale().decimalSeparator)); break;
    case Id::ThousandSeparator: result.SetValue(CString(locale().thousandsSeparator)); break;
    default: break;
    }
    return true;
}

// Runs "Translate". Operand 0 is the language, operand 1 a message key or a text, and the operands
// after it fill the places %0, %1 and %2. A text that is no key is used itself as the pattern.
bool CMasqueLanguage::RunMethodLanguage(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                        int&)
{
    constexpr int kFirstArgument = 2;
    CMasqueCall call(language, index, tokens, slots);
    CString text = call.Text(1);
    if (const int16_t code = MessageCodeOf(m_pMapMasqueKeywords.Get(), text); code != kNoMessage) {
        text = call.Questionnaire().GetErrorMessage(LocaleOf(call), code);
        // Messages mark the question with %q, which is renamed so that the first argument after
        // the key fills it. The message for PercentCompleted keeps its text as it stands.
        if (code != MessageCode::PercentCompleted)
            text.Replace(u"%q", u"%0");
    }
    // Operand 2 fills %0, operand 3 fills %1 and operand 4 fills %2. The loop stops at the first
    // operand that was left out, and the places from there on stay in the text.
    for (int operand = kFirstArgument; call.Has(operand); ++operand)
        text.Replace(u'%' + IntegerText(operand - kFirstArgument), call.Text(operand));
    call.Result().SetValue(std::move(text));
    return true;
}

// Gives the key of the message and not its text. The word was registered under this same key, so
// the value can be handed to "Translate", which finds the text in the wanted language.
bool CMasqueLanguage::RunPropertyMessage(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                         int&)
{
    const CMasqueCall call(language, index, tokens, slots);
    call.Result().SetValue(CMasqueSaisie::FromErrorCodeToKey(call.Token().GetFunctionID()));
    return true;
}

bool CMasqueLanguage::RunPropertyError(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                       int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const auto* error = call.Object<CMasqueEntryError>(0);
    CTokenRunValue& result = call.Result();
    switch (call.GetId<Id>()) {
    case Id::Blocking: result.SetBoolean(error && error->IsBlocking()); break;
    // Without an error the result is still a question value, with the position -1 that names no
    // entry.
    case Id::FromQuestion: call.ReturnQuestion(error ? error->GetPosition() : -1); break;
    case Id::Id: result.SetValue(error ? error->GetCode() : CTokenRunValue::kEmpty); break;
    case Id::Key: result.SetValue(error ? CMasqueSaisie::FromErrorCodeToKey(error->GetCode()) : CString()); break;
    // A message may quote what the respondent typed, and it was made ready for the page before the script runs, so
    // nobody can tell its units apart any more. It counts as outside text that is HTML already: a page shows it as it
    // is, with no marker of it run, and a query, an address or a program argument takes it as the respondent's.
    case Id::Message:
        if (error)
            result.SetOutsideText(error->GetMessage(), TextOrigin::OutsideMarkup);
        else
            result.SetValue(CString());
        break;
    default: break;
    }
    return true;
}

}  // namespace velto
