#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interview-script/masque_ids.h"
#include "interview/entry_error_list.h"
#include "interview/outside_text.h"
#include "script/token_run_value.h"
#include "script/velto_language.h"

namespace velto {

class CElementVirtual;
class CInternetPageState;
class CMasqueLanguageContext;
class CMasqueSaisie;
class CModalite;
class CObjet;
class CQmcControl;
class CQmxObject;
class CQmxPage;
class CQuestion;
class CQuestionnaire;
class CQuota;

/// The interview dialect of VeltoScript ("masque de saisie" is the interview): it gives scripts the questions, the
/// answers and the objects of one interview, which they read and never change.
///
/// An object is made for one compilation or one run, on one thread. It borrows all that it is constructed with. A
/// question object is a value of ValueType::Question whose number is an entry position; any number outside the entries
/// names none. Missing data gives a neutral value, never a run error.
class CMasqueLanguage : public CVeltoLanguage {
public:
    using PropertyValues = std::map<CString, CString>;
    /// From question id to response ids.
    using ClosedAnswers = std::map<int32_t, std::vector<int32_t>>;

    /// What a percentage of the interview counts as done.
    enum class MasquePosition {
        Progress = 0,    ///< The answers before the position.
        Position = 1,    ///< The same, and entries left unanswered before it count for nothing.
        Completion = 2,  ///< Every answer.
    };

    static constexpr int kSigningKeyCount = 4;

    /// For scripts that run at `entry` (-1: none). Seeds this thread's random generator from the interview's seed, the
    /// entry and the custom seed. `context` and `pageState` may be null.
    CMasqueLanguage(const CMasqueSaisie& interview, int entry, int32_t customSeed, CMasqueLanguageContext* context,
                    const CInternetPageState* pageState);
    /// For the scripts of a text that is being translated.
    CMasqueLanguage(const CMasqueSaisie& interview, const TranslateContext& translation,
                    CMasqueLanguageContext* context);
    /// Only compiles, with the question of this id (if any) as the current one.
    CMasqueLanguage(const CQuestionnaire& questionnaire, int32_t questionId);

    // Running

    /// `runContext` is the nesting counter of the translation that runs the script; 0 elsewhere.
    bool Run(const CPrecompiledScript& script, CTokenRunValue& result, int& error, int runContext) override;
    /// Finds the quicker way to run a script that tests answers and nothing else (see condition_shortcut.h).
    void FindScriptOptimisationInformation(CPrecompiledScript& script) override;
    /// Runs on values that the caller has allocated (AllocateValuesAndModules).
    bool Run(const CPrecompiledScript& script, SlotList& slots, CPrecompiledScript::CGlobalValues& globals,
             CTokenRunValue& result, int& error, int runContext);
    /// What "Write" and "WriteEncoded" put out in the latest run.
    const CString& GetResponseWrite() const { return m_responseWrite.Text(); }
    /// The same with its origins, for a caller that goes on to translate it.
    const CMixedText& GetMixedResponseWrite() const { return m_responseWrite; }

    /// The question whose responses an ignore-responses script is choosing: its lists are left unfiltered.
    void SetIgnoreResponseQuestionID(int32_t questionId) { m_ignoreResponseQuestionId = questionId; }
    /// The entry whose responses an order script is ordering: its lists are left in their natural order.
    void SetRotatingResponse(int entry) { m_rotatingResponse = entry; }

    /// A setting of the process: key `number`, from 1, of "HMacSHA1". All are empty until a host sets them, and an
    /// empty key signs nothing. False for a number that names no key. Any thread may call it.
    static bool SetSigningKey(int number, std::string key);

    // What the script runs over

    const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
    /// Null when the object only compiles.
    const CMasqueSaisie* GetInterview() const { return m_interview; }
    /// Throws the invalid-argument exception when the object only compiles.
    const CMasqueSaisie& Interview() const
    {
        if (!m_interview)
            ThrowInvalidArgument();
        return *m_interview;
    }
    CMasqueLanguageContext* GetContext() const { return m_context; }
    int GetCurrentEntry() const { return m_currentEntry; }
    /// The index of the current entry's question, or -1.
    int GetCurrentQuestion() const { return m_currentQuestion; }
    int32_t GetIgnoreResponseQuestionID() const { return m_ignoreResponseQuestionId; }
    int GetRotatingResponse() const { return m_rotatingResponse; }
    /// The nesting counter of the translation that runs the script.
    int GetNesting() const { return m_runContext; }
    /// Whether a compilation has looked for a file to import: what it read may change on the disk or in the
    /// questionnaire's resources, so its script is not kept.
    bool HasLookedForFiles() const { return m_lookedForFiles; }

    // The page that is being built or read. Each may be null.

    const CInternetPageState* GetPageState() const { return m_pageState; }
    const CElementVirtual* GetCurrentElement() const { return m_currentElement; }
    const CQmcControl* GetCurrentQMC() const { return m_currentQmc; }
    const CQmxPage* GetCurrentQMP() const { return m_currentQmp; }
    const EntryErrorList* GetPageErrors() const { return m_pageErrors; }
    /// -1 without a page state.
    int GetSelectedQmpOutput() const { return m_selectedQmpOutput; }
    bool IsCurrentQMC() override { return m_currentQmc != nullptr; }
    bool IsCurrentQMP() override { return m_currentQmp != nullptr; }

    /// The interview's language, or the questionnaire's default when the object only compiles.
    int32_t GetLanguageID() override;
    int32_t GetBaseSeed() override;
    int32_t GetCustomSeed() override;

    // Keywords

    /// True for a word of the base language or of this dialect, whatever its case.
    static bool IsRegisteredKeyword(const CString& name);
    /// Destroys this dialect's table at shut-down.
    static void FreeKeywords();
    const CKeywordMap& GetKeywordMap() const override;

    // Questions as values

    /// The answers of the token's question, with one dimension for each loop around it, the innermost first.
    void RunQuestion(const CToken& token, CTokenRunValue& result) override;
    /// The entry of the token's question in the current iteration.
    bool RunQuestionObject(const CToken& token, CTokenRunValue& result) override;
    /// The entry that names the question at an index from the current entry, -1 when there is none. The index must
    /// be that of a question.
    int EntryOfQuestion(int question) const;
    /// The index of the question of a question value: that of its entry, or without one the question that its token
    /// was compiled for (`compiled`); -1 when neither is a question.
    int QuestionIndexOf(int entry, int compiled) const;
    /// What "Value" or "ToEntryCodeStr" gives for an entry of the question at `index` (-1: none). `isNamed` for a
    /// question that the script names rather than computes.
    void ReadValue(int entry, int index, bool isNamed, MasquePropertyId id, CTokenRunValue& result) const;
    /// Replaces response codes by positions from 1 in the question's full list. Other-specify codes give 0, and codes
    /// that the question does not have are dropped.
    void TransformCodeIntoOrder(std::vector<int32_t>& codes, const CQuestionnaire& questionnaire, int question) const;
    /// The place of a code from 0: -1 when the question lacks it, -3 for an other-specify code. False for a question
    /// that is neither closed nor a loop.
    static bool GetResponseOrderWithoutContext(const CQuestionnaire& questionnaire, int question, int32_t code,
                                               int& order);
    /// Whether the question lies in a loop that the current question is outside of, and so stands for all iterations.
    bool IsQuestionObjectAnArray(int question) const;
    /// Whether the question is the current one, or a loop around it.
    bool IsWithinLoop(int question) const;
    static bool IsResponseArraySupported(const CQuestion& question);
    /// False for a control that does not manage header responses.
    bool IsHeaderInAvailableResponses() const;

    // Shared by the objects

    /// Appends the page's errors of one entry, in their order.
    void GetErrorsOfEntry(int entry, std::vector<const CObjet*>& errors) const;
    /// All errors of the page; none without a page state.
    std::vector<const CObjet*> GetAllPageErrors() const;
    /// The names of the versions that the questionnaire knows, in the order of the ids.
    CStringArray GetVersionNames(const CDWordArray& versionIds) const;
    CStringArray GetTagNames(const std::vector<int32_t>& tagIds) const;
    /// HTML when the script runs for a page, whose template writes captions raw; else plain.
    TextTarget GetCaptionTarget() const;
    /// Resolves the markers of a text of the questionnaire at an entry, for that target. The finished text keeps the
    /// origins of its units, so that the script's value does.
    CMixedText TranslateCaption(const CMixedText& caption, int entry, int nesting) const;
    /// What the entry's form field holds: the value posted earlier, or else the answer. It is outside text.
    CString GetFieldValue(int entry, const CString& kind, CMasqueLanguageContext* context) const;
    /// The most responses, the upper bound or the greatest length, by the kind of question.
    static double GetMaxValue(const CQuestion& question);

    // Values as text

    /// Objects are written as JSON.
    CString GetRunValueAsString(const CToken& token, const CTokenRunValue& value) override;
    CString RunObjectType(ValueType type, int16_t dimension) override;
    void CopyRunValue(CTokenRunValue& target, const CTokenRunValue& source) override;
    /// A copy of a response item; null for any other object.
    static std::shared_ptr<const CObjet> CopyResponseObject(const CObjet* object);
    /// "single", "numeric-loop" and the like.
    static CString GetQuestionType(const CQuestion& question);
    /// The type word of a variable or parameter.
    static CString GetScriptVariableType(const CToken& token);

    /// `question` is an index (-1 gives "{}"); `entry` may name none. This and the two below note in
    /// m_jsonShowsOutsideText whether any text that they wrote was outside text.
    CString GetQuestionAsJSON(int question, int entry);
    /// These three give an empty text for null and for an object of another class.
    CString GetResponseAsJSON(const CObjet* object);
    CString GetPropertyAsJson(const CObjet* object);
    static CString GetContentAsJson(const CObjet* object);
    /// What modules export, for script editors. The text is not strict JSON.
    static CString ModuleToJSON(const CPrecompiledModule* module);
    static CString CreateModulesAsJson(const std::vector<const CPrecompiledModule*>& modules);
    /// The script's modules, without brackets around them.
    static CString CreateModulesAsJson(const CPrecompiledScript& script);

    // Quotas and progress

    /// Whether the interview's present answers fall into a quota whose maximum is reached.
    bool IsQuotaReached(const CMasqueSaisie& interview);
    /// Reads a text such as "Q1:2, Q2:{1;3}" into `answers`, and appends the question ids to `questionOrder`. False
    /// when a part is unusable; the other parts are read all the same.
    bool CreateQuotaCategoryFromStringParameter(const CString& text, const CQuota& quota, ClosedAnswers& answers,
                                                std::vector<int32_t>& questionOrder);
    /// One question of such a text, by response positions (or -1) and by entry codes.
    static bool ParseSetForQuotaCategory(const std::vector<int32_t>& positions, const CQuestion& question,
                                         ClosedAnswers& answers, std::vector<int32_t>& questionOrder);
    static bool ParseSetForQuotaCategory(const CStringArray& entryCodes, const CQuestion& question,
                                         ClosedAnswers& answers, std::vector<int32_t>& questionOrder);
    /// From 0 to 100.
    static double GetMasquePercentageDone(const CMasqueSaisie& interview, int position, MasquePosition mode);

    // Themes and design packages

    /// Rewrites a theme colour as "r,g,b,a", translating it first when it must; "0,0,0,0" when it is none.
    static void EnsureStringIsColor(CString& text, const CMasqueSaisie& interview, int position);
    /// The translated value of a property of the control, or of the page template.
    static CString GetQMCPropertyValue(const CString& name, const CInternetPageState* pageState,
                                       const CQmcControl* control, const CMasqueSaisie& interview);
    static CString GetQMPPropertyValue(const CString& name, const CInternetPageState* pageState,
                                       const CMasqueSaisie& interview);
    static void GetQMCPropertyValueAsVariant(const CString& name, const CInternetPageState* pageState,
                                             const CQmcControl* control, const CMasqueSaisie& interview,
                                             CTokenRunValue& value);
    static void GetQMPPropertyValueAsVariant(const CString& name, const CInternetPageState* pageState,
                                             const CMasqueSaisie& interview, CTokenRunValue& value);

protected:
    // The keyword table. Each function stands beside the code that runs its words: an object brings its rows, a run
    // function that switches on their ids, and one line in PrepareMasqueKeywords.

    static CSharedKeywordMap m_pMapMasqueKeywords;
    static void PrepareMasqueKeywords(CKeywordMap& keywords);
    static void AddMasqueBuiltins(CKeywordMap& keywords);
    /// Calls the next five.
    static void AddQuestionMethodsAndProperties(CKeywordMap& keywords);
    static void AddQuestionProperties(CKeywordMap& keywords);
    static void AddAnswerProperties(CKeywordMap& keywords);
    static void AddQuestionMethods(CKeywordMap& keywords);
    static void AddResponseMethodsAndProperties(CKeywordMap& keywords);
    static void AddEntryErrorProperties(CKeywordMap& keywords);
    static void AddLocaleProperties(CKeywordMap& keywords);
    static void AddBrowserMethodsAndProperties(CKeywordMap& keywords);
    static void AddAssertMethodsAndProperties(CKeywordMap& keywords);
    static void AddInterviewMethodsAndProperties(CKeywordMap& keywords);
    static void AddLanguageMethodsAndProperties(CKeywordMap& keywords);
    static void AddThemeMethodsAndProperties(CKeywordMap& keywords);
    static void AddSurveyMethodsAndProperties(CKeywordMap& keywords);
    /// "CurrentQMC", "CurrentQMP", and the members of packages, their properties and their contents.
    static void AddPackageMethodsAndProperties(CKeywordMap& keywords);

    bool IsRecognisedKeyword(const CString& word, const CKeyword*& keyword) override;

    // Names, modules and files

    bool FindTokenQuestion(const CString& name, ScriptMode mode, TokenType& type, int& question, CString& tokenText,
                           bool& ok, int& error, CString* rebuilt) override;
    bool FindTokenQuestionValue(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                CString& tokenText, bool& ok, int& error, CString* rebuilt) override;
    bool FindTokenQuestionEntryCode(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                    CString& tokenText, bool& ok, int& error, CString* rebuilt) override;
    bool IsQuestionObject(const CString& name, ScriptMode mode, bool marked, int& question, bool& isArray,
                          CString* rebuilt) override;
    bool IsValidParameterType(const CString& typeName, ParameterCode& code, bool& byValue) const override;
    bool IsValidReturnType(const CString& typeName, ObjectType& type) const override;
    bool ImportModule(CPrecompiledScript& script, const CString& name) override;
    bool OpenRelativeFile(const CString& baseFile, const CString& fileName, CString& text) override;
    CString ReadTextFileForSpecificLanguage(const CString& path, bool& read) override;
    /// Refuses a script that can reach a write method through a module.
    bool IsScriptUsingUnauthorisedModules(const CPrecompiledScript& script, const CPrecompiledScript& root,
                                          ScriptFault& fault, VisitedScripts& visited) override;

    // Reduction

    bool ReduceQuestion(CToken& token, int16_t& dimension, ValueType& type) override;
    void ReduceDynamicQuestion(CToken& token) override;
    bool ReduceProperty(const CToken& object, CToken& property, int& error) const override;
    bool ReduceMethod(const CToken& object, CToken& method, int& error) const override;
    bool ReduceUnaryMethod(CToken& method, COperandStack& operands, CCompilation& compilation) const override;
    bool ReduceProcedure(CToken& procedure, COperandStack& operands, CCompilation& compilation) const override;
    CToken* AddImplicitObjectProperty(CToken& object, CCompilation& compilation) const override;
    bool IsCanCompare(CToken& comparator, CToken*& left, CToken*& right, CCompilation& compilation) const override;

    // Evaluation

    /// The factor of the response that was chosen.
    void RunQuestionValue(int index, const TokenList& tokens, SlotList& slots) override;
    void RunQuestionEntryCode(int index, const TokenList& tokens, SlotList& slots) override;
    bool RunDynamicNumber(const CToken& token, CTokenRunValue& result) override;
    bool RunDynamicString(const CToken& token, CTokenRunValue& result) override;
    bool RunDynamicDate(const CToken& token, CTokenRunValue& result) override;
    bool RunUnary(int index, const TokenList& tokens, SlotList& slots, int& error) override;
    bool RunProperty(int index, const TokenList& tokens, SlotList& slots, int& error) override;
    bool RunMethod(int index, const TokenList& tokens, SlotList& slots, int& error) override;
    bool RunProcedure(int index, const TokenList& tokens, SlotList& slots) override;
    /// RunQuestion without the cache.
    void GetQuestionValue(const CToken& token, CTokenRunValue* value);

    // The run functions of the keywords. They read their operands through CMasqueCall.

    static MemberFunction RunBuiltinsQuestion;
    static MemberFunction RunPropertyQuestion;
    static MemberFunction RunPropertyQuestions;
    static MemberFunction RunMethodQuestion;
    static MemberFunction RunMethodQuestions;
    static MemberFunction RunPropertyResponse;
    static MemberFunction RunPropertyResponseAsNumber;
    static MemberFunction RunPropertyResponses;
    static MemberFunction RunMethodResponse;
    static MemberFunction RunMethodResponses;
    static MemberFunction RunMethodAssert;
    static MemberFunction RunPropertyInterview;
    static MemberFunction RunMethodInterview;
    static MemberFunction RunPropertySurvey;
    /// "Survey.Questions.FindByShortcut", which the compiler binds to "Survey" itself.
    static MemberFunction RunMethodSurvey;
    static MemberFunction RunPropertyIdentity;
    static MemberFunction RunPropertyResolution;
    static MemberFunction RunMethodSupport;
    static MemberFunction RunMethodTheme;
    static MemberFunction RunPropertyLanguage;
    static MemberFunction RunMethodLanguage;
    static MemberFunction RunPropertyMessage;
    static MemberFunction RunPropertyError;
    static MemberFunction RunPropertyQMC;
    static MemberFunction RunPropertyQMX;
    static MemberFunction RunMethodQMX;
    static MemberFunction RunPropertyQMCProperty;
    static MemberFunction RunPropertyQMCContent;
    static MemberFunction RunMethodQMCContent;

    /// The value of one question in the text of a quota category.
    bool ParseQuotaValue(CString text, const CQuestion& question, ClosedAnswers& answers,
                         std::vector<int32_t>& questionOrder);
    /// Stores the value when the package, which may be null, has a property of exactly that name.
    void SetPackageProperty(const CQmxObject* package, const CString& name, CMixedText value, PropertyValues& values);
    /// The page template with the message in the place of the questions; the message alone when the template fails.
    CString BuildMessagePage(const CString& message) const;

    int32_t m_customSeed = 0;
    PropertyValues m_qmpProperties;  ///< Set by "CurrentQMP.SetProperty".
    CMixedText m_redirectUrl;        ///< Set by "CurrentQMP.Redirect", with the delay in seconds.
    int m_redirectDelay = 0;
    /// For the values that "SetProperty" stored, see CInternetPageState::AddPropertyOrigins.
    std::map<CString, CMixedText> m_propertyOrigins;
    std::shared_ptr<const CTokenRunValue> m_allQuestions;  ///< "Survey.Questions", once it was asked for.

private:
    friend class CConditionShortcut;

    /// Binds a property that the text does not name to an object, and places it. Null on failure.
    CToken* AddProperty(const CToken& object, const CKeyword& keyword, CCompilation& compilation) const;
    bool TakeIterationArguments(CToken& method, COperandStack& operands, CCompilation& compilation) const;
    /// Spares "Survey.Questions.FindByShortcut" the list of all questions.
    static void BindSearchToSurvey(CToken& method, CCompilation& compilation);

    /// The place, from 0, of the item that an iteration entry holds; -1 when its loop has no such item.
    int GetIterationOrder(int iterationEntry) const;
    /// Where an entry's answer goes in its question's value; null inside an iteration that has no item.
    CTokenRunValue* FindElementOfEntry(CTokenRunValue& value, int entry) const;

    const CQuestionnaire* m_questionnaire;
    const CMasqueSaisie* m_interview = nullptr;
    CMasqueLanguageContext* m_context = nullptr;
    const CInternetPageState* m_pageState = nullptr;
    const CElementVirtual* m_currentElement = nullptr;
    const CQmcControl* m_currentQmc = nullptr;
    const CQmxPage* m_currentQmp = nullptr;
    const EntryErrorList* m_pageErrors = nullptr;
    int m_selectedQmpOutput = -1;
    int m_currentEntry = 0;
    int m_currentQuestion = -1;
    int32_t m_ignoreResponseQuestionId = -1;
    int m_rotatingResponse = -1;
    TextTarget m_target = TextTarget::Plain;  ///< That of the translation that runs the script.
    bool m_keepsEmptyPlaces = false;          ///< Also that translation's.
    CMixedText m_responseWrite;
    bool m_jsonShowsOutsideText = false;  ///< Set by the JSON of objects; see RunMethod.
    bool m_lookedForFiles = false;
};

}  // namespace velto
