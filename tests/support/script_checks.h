#pragma once

#include <vector>

#include "script/velto_language.h"

namespace velto {

/// The base language alone: it knows no question.
class CPlainLanguage : public CVeltoLanguage {
public:
    /// What "Now" and "Date" give: noon on 15 March 2021.
    static constexpr double kNow = 44270.5;

protected:
    const CKeywordMap& GetKeywordMap() const override { return m_pMapKeywords.Get(); }
    bool IsRecognisedKeyword(const CString& word, const CKeyword*& keyword) override;
    bool FindTokenQuestion(const CString& name, ScriptMode mode, TokenType& type, int& question, CString& tokenText,
                           bool& ok, int& error, CString* rebuilt) override;
    bool FindTokenQuestionValue(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                CString& tokenText, bool& ok, int& error, CString* rebuilt) override;
    bool FindTokenQuestionEntryCode(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                    CString& tokenText, bool& ok, int& error, CString* rebuilt) override;
    bool ReduceQuestion(CToken&, int16_t&, ValueType&) override { return false; }
    void RunQuestion(const CToken&, CTokenRunValue&) override {}
    bool RunDynamicDate(const CToken& token, CTokenRunValue& result) override;
};

/// Compiles the script, with questions named by shortcut, runs it, and gives the text of its value in the fixed
/// formats. Anything else is described: "<run error>" and "<unset>" for those values, "<stopped 182>" for a run that
/// failed, and "<error 103 at 5+1>" for a text that does not compile.
CString Evaluate(CVeltoLanguage& language, const CString& script);
CString Evaluate(const CString& script);

struct ScriptValue {
    CString script;
    CString value;  ///< As Evaluate gives it.
};

struct ScriptFailure {
    static constexpr int kAnywhere = -1;

    CString script;
    int code;  ///< Of the compilation or, when that succeeds, of the run.
    int position = kAnywhere;
    int length = kAnywhere;
};

/// As Evaluate, with each stretch of outside text, or of the JSON of an object that holds some, between "[[" and "]]",
/// and of text that is HTML already (or finished for its page) between "{{" and "}}".
CString EvaluateMarked(CVeltoLanguage& language, const CString& script);
/// Rows whose value is as EvaluateMarked gives it.
void ExpectMarkedValues(CVeltoLanguage& language, const std::vector<ScriptValue>& rows);

/// Without a language, each row gets a new CPlainLanguage.
void ExpectValues(const std::vector<ScriptValue>& rows);
void ExpectValues(CVeltoLanguage& language, const std::vector<ScriptValue>& rows);
void ExpectErrors(const std::vector<ScriptFailure>& rows);
void ExpectErrors(CVeltoLanguage& language, const std::vector<ScriptFailure>& rows);

}  // namespace velto
