/*
 * Cuts a script's text into tokens in one pass from left to right. DoFindTokens sets up the pass,
 * Run calls ReadToken until the text or body ends or an error stops it, and ReadToken picks a
 * reader by the next unit. Most readers finish with Emit, which adds the token, colours its text
 * and moves the position on. Passes over function and module bodies share one Source, and with it
 * the first fault, the stop flag and the rebuilt text; each has its own script, variables and
 * labels. Positions count from 0 in a pass, but from 1 in tokens and faults.
 */
#include "script/tokenizer.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "foundation/static_tools.h"
#include "platform/wnd.h"
#include "script/script_text.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

// A fixed spelling and the token that it makes. The id stays 0 for a type that needs none, such as
// the comma.
struct Symbol {
    std::u16string_view text;
    TokenType type;
    KeywordValue id = 0;
};

// A symbol stands before those that it begins with.
constexpr Symbol kSymbols[] = {
    {u"\n", TokenType::EndOfLine},
    {u"(", TokenType::Parenthesis, BracketId::Open},
    {u")", TokenType::Parenthesis, BracketId::Close},
    {u"[", TokenType::Index, BracketId::Open},
    {u"]", TokenType::Index, BracketId::Close},
    {u"=", TokenType::Comparison, ComparisonId::Equal},
    {u"<>", TokenType::Comparison, ComparisonId::NotEqual},
    {u"<=", TokenType::Comparison, ComparisonId::LessOrEqual},
    {u"<", TokenType::Comparison, ComparisonId::Less},
    {u">=", TokenType::Comparison, ComparisonId::GreaterOrEqual},
    {u">", TokenType::Comparison, ComparisonId::Greater},
    {u"+", TokenType::Operator, OperatorId::Add},
    {u"-", TokenType::Operator, OperatorId::Subtract},
    {u"*", TokenType::Operator, OperatorId::Multiply},
    {u"/", TokenType::Operator, OperatorId::Divide},
    {u"|", TokenType::Operator, OperatorId::Intersect},
    {u",", TokenType::Comma},
    {u":", TokenType::Colon},
    {u".", TokenType::Dot},
};

/// The value of a string set or a date set; null for a number set.
std::shared_ptr<const CTokenRunValue> MakeSetConstant(TokenType type, const CString& inside)
{
    CStringArray strings;
    std::vector<double> dates;
    auto value = std::make_shared<CTokenRunValue>();
    // Null also comes back for a string or date set whose text the check refuses, so a missing
    // constant does not prove a number set.
    if (type == TokenType::StringSet && CVeltoLanguage::CheckStringSet(inside, strings))
        value->SetValue(strings);
    else if (type == TokenType::DateSet && CVeltoLanguage::CheckDateSet(inside, dates))
        value->SetNumbers(ValueType::Date, std::move(dates));
    else
        return nullptr;
    return value;
}

}  // namespace

bool CTokenizer::DoFindTokens(CVeltoLanguage& language, Source& source, CPrecompiledScript& script, bool lettersOnly)
{
    if (source.rebuilt)
        source.rebuilt->Empty();
    // The table lives for this call only. It holds plain pointers to modules that scripts own, and
    // the nested passes refer to it.
    Imports imports;
    CTokenizer pass(language, source, script, imports);
    pass.m_lettersOnly = lettersOnly;
    pass.Run();
    // Translate copies the text only up to the end of its last replacement, so the tail is added
    // here. It ends at the position: after a stop the unread rest is left out.
    if (source.rebuilt)
        *source.rebuilt += source.text.Mid(source.rebuiltUpTo, pass.m_position - source.rebuiltUpTo);
    return source.ok;
}

CTokenizer::CTokenizer(CVeltoLanguage& language, Source& source, CPrecompiledScript& script, Imports& imports)
    : m_language(language), m_source(source), m_script(script), m_imports(imports)
{}

// The source and the imports are shared, but the position is a copy: whoever runs the body must
// take its end position back. Variables and labels start empty.
CTokenizer::CTokenizer(const CTokenizer& outer, CPrecompiledScript& body)
    : CTokenizer(outer.m_language, outer.m_source, body, outer.m_imports)
{
    m_position = outer.m_position;
    m_inModule = outer.m_inModule;
}

void CTokenizer::Run()
{
    // Each reader must move the position or stop the pass, otherwise this loop would not end.
    while (m_position < m_source.text.GetLength() && !m_source.stopped && !m_endWord)
        ReadToken();
    // A label may be defined behind the place of a stop, so after one the labels cannot be judged.
    if (!m_source.stopped)
        CheckLabelsDefined();
}

void CTokenizer::ReadToken()
{
    using Language = CVeltoLanguage;
    const char16_t unit = Peek();
    // This test comes before the symbols, so `-5` goes to ReadNumber at its minus. In `-.5` the
    // minus becomes an operator, and only `.5` is read as a number.
    if (IsAsciiDigit(unit) || ((unit == u'-' || unit == u'.') && IsAsciiDigit(Peek(1))))
        return ReadNumber();

    switch (unit) {
    case u' ':
    case u'\t':
    case u'\r': ++m_position; return;
    case u'\'': return ReadComment();
    case u'"': return ReadString();
    case u'#': return ReadDate();
    case u'^': return ReadMarkedQuestionObject();
    case u'@': return ReadJson();
    case u'{': return ReadSet();
    case u'?':
        return ReadQuestion({TokenType::Question, ScriptError::MissingQuestionMarker, &Language::ExtractQuestionText,
                             &Language::FindTokenQuestion});
    case u'$':
        return ReadQuestion({TokenType::QuestionValue, ScriptError::MissingValueMarker,
                             &Language::ExtractQuestionValueText, &Language::FindTokenQuestionValue});
    case u'%':
        return ReadQuestion({TokenType::QuestionEntryCode, ScriptError::MissingEntryCodeMarker,
                             &Language::ExtractQuestionEntryCodeText, &Language::FindTokenQuestionEntryCode});
    default:
        // No symbol begins with a letter, so a letter skips the table. What is neither a letter
        // nor a symbol also ends in ReadWord.
        if (IsAsciiLetter(unit) || !ReadSymbol())
            ReadWord();
    }
}

bool CTokenizer::ReadSymbol()
{
    const std::u16string_view rest = m_source.text.View().substr(static_cast<size_t>(m_position));
    for (const Symbol& symbol : kSymbols) {
        if (rest.starts_with(symbol.text)) {
            Emit({symbol.type, symbol.id}, CountOf(symbol.text), symbol.text);
            return true;
        }
    }
    return false;
}

void CTokenizer::ReadNumber()
{
    CString text;
    CVeltoLanguage::ExtractNumber(m_source.text, m_position, text);
    double number = 0;
    if (CStaticTools::EstDouble(text, number, true))
        Emit({TokenType::Number, number}, text.GetLength(), text);
    else
        Stop(ScriptError::InvalidNumber, text.GetLength());
}

void CTokenizer::ReadComment()
{
    // The token is made by hand because Emit would give the text the colour of an end of line. It
    // stands for the line feed too, which is passed with the comment and makes no second token:
    // `'ab` and its line feed are 4 units and one EndOfLine.
    auto token = std::make_unique<CToken>(CKeyword(TokenType::EndOfLine, 0));
    token->SetStart(m_position + 1);
    token->SetLength(1);
    m_script.AddToken(std::move(token));

    const int lineFeed = m_source.text.Find(u'\n', m_position);
    Pass(TokenType::Comment, (lineFeed < 0 ? m_source.text.GetLength() : lineFeed + 1) - m_position);
}

void CTokenizer::ReadString()
{
    CString value;
    CString raw;
    if (!CVeltoLanguage::ExtractString(m_source.text, m_position + 1, value, raw))
        return Stop(ScriptError::MissingStringMarker, 1);
    // This must come before Emit, since the test looks at the tokens in front of the string. The
    // string then counts as a declared variable.
    if (IsAggregateCounterExpected() && CVeltoLanguage::IsValidVariableName(value))
        m_variables.insert(ToUpper(value));
    Emit({TokenType::String, 0}, raw.GetLength() + 2, value);
}

bool CTokenizer::IsAggregateCounterExpected() const
{
    const auto isCode = [](const CToken* token) { return token->GetType() != TokenType::EndOfLine; };
    const TokenList& tokens = m_script.GetTokens();
    // Walks back from the newest token over any line ends: a parenthesis must come first, then a
    // loop word with an id up to ForMin. The result therefore depends on the order of the LoopId
    // values.
    const auto parenthesis = std::find_if(tokens.rbegin(), tokens.rend(), isCode);
    if (parenthesis == tokens.rend() || (*parenthesis)->GetType() != TokenType::Parenthesis)
        return false;
    const auto word = std::find_if(parenthesis + 1, tokens.rend(), isCode);
    return word != tokens.rend() && (*word)->GetType() == TokenType::Loop && (*word)->GetId<LoopId>() <= LoopId::ForMin;
}

void CTokenizer::ReadDate()
{
    CString text;
    double date = 0;
    // Without a closing marker only the `#` is skipped; an invalid date is skipped whole, with
    // both markers. Neither makes a token.
    if (!CVeltoLanguage::ExtractDelimitedToken(m_source.text, m_position + 1, u'#', text)) {
        Fail(ScriptError::MissingDateMarker, m_position++, 1);
    } else if (ReadScriptDate(text, date)) {
        Emit({TokenType::Date, date}, text.GetLength() + 2, text);
    } else {
        Fail(ScriptError::InvalidDate, m_position, 1);
        m_position += text.GetLength() + 2;
    }
}

void CTokenizer::ReadQuestion(const QuestionMarker& marker)
{
    if (Peek(1) != Peek())
        return Stop(ScriptError::LoneMarker, 1);
    CString name;
    if (!marker.extract(m_source.text, m_position + 2, name))
        return Stop(marker.missingMarkerError, 2);

    TokenType type = marker.type;
    int question = -1;
    CString text = name;
    CString translation;
    // The finder gets a copy of the flag. If it cleared the shared one, the Fail below would take
    // its error for a later one and drop it.
    bool ok = m_source.ok;
    int error = ScriptError::UnknownQuestion;
    const bool found =
        (m_language.*marker.find)(name, m_source.mode, type, question, text, ok, error, WantTranslation(translation));

    const int length = name.GetLength() + 4;
    if (!found || !ok)
        Fail(error, m_position, length);
    if (!found)
        Send(CVeltoLanguage::kColourMessage, type, m_position + 1, length);
    // Translate must run before Emit, which moves the position where the replaced text starts. A
    // question that was not found still makes a token.
    Translate(length, translation);
    Emit({type, 0}, length, text).SetQuestion(question);
}

void CTokenizer::ReadMarkedQuestionObject()
{
    CString name;
    if (!CVeltoLanguage::ExtractDelimitedToken(m_source.text, m_position + 1, u'^', name))
        return Stop(ScriptError::MissingQuestionObjectMarker, 1);

    int question = -1;
    bool isArray = false;
    CString translation;
    const int length = name.GetLength() + 2;
    if (!m_language.IsQuestionObject(name, m_source.mode, true, question, isArray, WantTranslation(translation))) {
        Fail(ScriptError::UnknownQuestion, m_position, length);
        Send(CVeltoLanguage::kColourMessage, TokenType::QuestionObject, m_position + 1, length);
    }
    Translate(length, translation);
    Emit({TokenType::QuestionObject, isArray ? 1.0 : 0.0}, length, name).SetQuestion(question);
}

void CTokenizer::ReadJson()
{
    CString literal;
    const bool closed = CVeltoLanguage::ExtractJSON(m_source.text, m_position + 1, literal);
    const int length = literal.GetLength() + 1;

    auto value = std::make_shared<CTokenRunValue>();
    int errorOffset = 0;
    // Both faults fall through to the end, where the position moves past the `@` and the literal
    // without a token.
    if (!closed) {
        Fail(ScriptError::InvalidJson, m_position, length);
    } else if (!value->ParseJSON(literal, errorOffset)) {
        Fail(ScriptError::InvalidJson, m_position + errorOffset, 1);
    } else {
        const TokenType type = literal[0] == u'[' ? TokenType::JsonArray : TokenType::JsonDictionary;
        return Emit({type, 0}, length, literal).SetConstant(std::move(value));
    }
    m_position += length;
}

void CTokenizer::ReadSet()
{
    CString inside;
    if (!CVeltoLanguage::ExtractDelimitedToken(m_source.text, m_position + 1, u'}', inside))
        return Stop(ScriptError::MissingSetMarker, 1);

    TokenType type = TokenType::NumberSet;
    double value = 0;
    std::vector<int32_t> numbers;
    CString text;
    CString translation;
    bool ok = m_source.ok;
    int error = ScriptError::InvalidSet;
    const int length = inside.GetLength() + 2;
    // With the braces put back the translation is never empty, so Translate replaces the set in
    // any case.
    if (m_language.FindTokenSet(inside, type, value, numbers, text, ok, error, m_source.mode, translation))
        Translate(length, u'{' + translation + u'}');
    else
        Fail(error, m_position, length);

    // The count covers the sets of all passes that share this Source, so many small sets can reach
    // the limit together.
    m_source.setItems += CountOf(numbers);
    if (m_source.setItems > kMaxSetSize)
        return Stop(ScriptError::InvalidSet, length);

    CToken& token = Emit({type, value}, length, text);
    token.SetNumbers(std::move(numbers));
    token.SetConstant(MakeSetConstant(type, text));
}

char16_t CTokenizer::Peek(int offset) const
{
    return m_source.text[std::min(m_position + offset, m_source.text.GetLength())];
}

CToken& CTokenizer::Emit(const CKeyword& keyword, int length, const CString& text)
{
    CToken& token = m_script.AddToken(std::make_unique<CToken>(keyword));
    token.SetString(text);
    // Must be set before Pass moves the position.
    token.SetStart(m_position + 1);
    token.SetLength(length);
    Pass(keyword.GetType(), length);
    return token;
}

void CTokenizer::Pass(TokenType colour, int length)
{
    Send(CVeltoLanguage::kColourMessage, colour, m_position, length);
    m_position += length;
}

CToken* CTokenizer::LastToken() const
{
    return m_script.GetTokens().empty() ? nullptr : m_script.GetTokens().back();
}

void CTokenizer::Send(uint32_t message, TokenType colour, int position, int length) const
{
    if (m_source.window)
        m_source.window->SendMessage(message, static_cast<WPARAM>(colour), MAKELPARAM(position, length));
}

bool CTokenizer::Fail(int code, int position, int length)
{
    // Written only while ok is still true, so a later error cannot replace the first. An empty
    // word has length 0, which becomes 1.
    if (m_source.ok)
        m_source.fault = {code, position + 1, std::max(length, 1)};
    m_source.ok = false;
    return false;
}

bool CTokenizer::FailBehind(int code, const CString& word)
{
    // With the position at 12 and a word of 3 units the fault starts at 9, and is kept as 10.
    return Fail(code, m_position - word.GetLength(), word.GetLength());
}

void CTokenizer::FailAndMark(int code, int position, int length)
{
    Fail(code, position, length);
    Send(CVeltoLanguage::kMarkErrorMessage, {}, position, length);
}

void CTokenizer::Stop(int code, int length)
{
    Fail(code, m_position, length);
    // The flag is in the shared Source, so the passes around this body end as well.
    m_source.stopped = true;
}

void CTokenizer::Translate(int length, const CString& translation)
{
    if (!m_source.rebuilt || translation.IsEmpty())
        return;
    *m_source.rebuilt += m_source.text.Mid(m_source.rebuiltUpTo, m_position - m_source.rebuiltUpTo) + translation;
    m_source.rebuiltUpTo = m_position + length;
}

}  // namespace velto
