// The conditions and expressions of settings, run with the chosen values in the dictionary "wizard".

#include <cmath>
#include <map>

#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "merge/merge_questionnaire_interactive.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// The lines that fill the dictionary. Not every text can be written as a literal, and none may be compiled as script,
/// so the lines hold empty literals that get their texts after the compilation.
class CDictionaryPreamble {
public:
    CDictionaryPreamble(const SettingList& settings, int32_t languageId)
    {
        for (const CDynamicSettings& setting : settings) {
            if (setting.type == DynamicSettingsType::Text) {
                // The default language is passed both as the wanted language and as the fallback,
                // so conditions see the same values whatever language the texts are filled in.
                AddLine(setting.id, u"=", setting.GetTextForLanguage(languageId, languageId), u"");
            } else if (setting.type == DynamicSettingsType::Responses) {
                // Each response becomes a Push line of its own, in list order. A setting without
                // responses adds no line at all.
                for (const CModaliteWork& response : setting.responses)
                    AddLine(setting.id, u".Push(", response.GetLongCaption(languageId), u")");
            }
        }
    }

    const CString& Text() const { return m_text; }

    void FillLiterals(CPrecompiledScript& script) const
    {
        // Tokens are recognised by their start offset. This works only because the preamble stands
        // at the very front of the compiled text; literals of the condition itself start behind it
        // and so are not in the map.
        for (CToken* token : script.GetTokens()) {
            const auto literal = m_literalsByStart.find(token->GetStart());
            if (literal != m_literalsByStart.end() && token->GetType() == TokenType::String)
                token->SetString(literal->second);
        }
    }

private:
    void AddLine(const CString& key, std::u16string_view beforeValue, const CString& value,
                 std::u16string_view afterValue)
    {
        m_text += u"wizard[";
        AddLiteral(key);
        m_text.AppendFormat(u"]%s", beforeValue);
        AddLiteral(value);
        m_text.AppendFormat(u"%s\r\n", afterValue);
    }

    void AddLiteral(const CString& text)
    {
        // The offset recorded is the one just after the opening quote. The first line takes 26
        // characters and "wizard[" 7, so the first key's quote stands at 33 and its text is filed
        // under 34. The offset must be taken before the quotes are appended.
        m_literalsByStart[m_text.GetLength() + 1] = text;
        m_text += u"\"\"";
    }

    CString m_text = u"Dim wizard As Dictionary\r\n";
    std::map<int, CString> m_literalsByStart;
};

/// A script's value, which may borrow from the scratch interview, in the two forms that outlive it.
struct Outcome {
    bool isTrue = false;
    CString text;
};

std::optional<Outcome> RunWizardScript(const CString& text, CQuestionnaire& survey, const SettingList& settings)
{
    survey.PrepareSurveyForCollection(true);
    CMasqueSaisie interview(&survey);
    interview.CreateNew(1, 1, true);
    CMasqueLanguage language(interview, 0, -1, nullptr, nullptr);

    const CDictionaryPreamble preamble(settings, survey.GetDefaultLanguageId());
    CPrecompiledScript script;
    int error = 0;
    int position = 0;
    int length = 0;
    // The preamble comes first so that its recorded offsets stay valid and the dictionary is
    // filled before the expression reads it.
    if (!language.Compile(preamble.Text() + text, ScriptMode::ByShortcut, script, true, error, position, length))
        return std::nullopt;
    // The literals must be filled between compiling and running: earlier there are no tokens, and
    // later the script would have seen empty keys and values.
    preamble.FillLiterals(script);

    CTokenRunValue value;
    if (!language.Run(script, value, error, 0))
        return std::nullopt;
    // NaN differs from 0 and would pass as true without its own test. So 2 gives true, while 0,
    // NaN and a value that is not a plain number or boolean give false.
    const bool isTrue = value.IsPlainNumberOrBoolean() && value.GetValue() != 0 && !std::isnan(value.GetValue());
    return Outcome{isTrue, value.GetValueAsString(0)};
}

}  // namespace

bool CMergeQuestionnaireInteractive::EvaluateSettingCondition(const CDynamicSettings& setting, CQuestionnaire& survey,
                                                              const SettingList& settings)
{
    // The two constant conditions, in any letter case, are answered without setting up an
    // interview and compiling a script.
    if (EqualsNoCase(setting.condition, u"False"))
        return false;
    if (EqualsNoCase(setting.condition, u"True"))
        return true;
    const std::optional<Outcome> outcome = RunWizardScript(setting.condition, survey, settings);
    // A script that fails to compile or run counts as false, so a scenario is then excluded,
    // whereas an object marked with the selector is not removed by it.
    return outcome && outcome->isTrue;
}

CString CMergeQuestionnaireInteractive::EvaluateSettingStringValue(const CString& expression, CQuestionnaire& survey,
                                                                   const SettingList& settings)
{
    const std::optional<Outcome> outcome = RunWizardScript(expression, survey, settings);
    // When the script fails, the expression itself is the value, so words that are not valid
    // script come back unchanged. A script that runs and yields an empty text gives that empty
    // text.
    return outcome ? outcome->text : expression;
}

}  // namespace velto
