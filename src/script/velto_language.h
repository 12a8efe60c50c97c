#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/text_origin.h"
#include "platform/collections.h"
#include "platform/string.h"
#include "script/compilation.h"
#include "script/keyword_ids.h"
#include "script/keyword_map.h"
#include "script/precompiled_script.h"
#include "script/script_error.h"
#include "script/script_mode.h"

namespace velto {

class COleDateTime;
class CWnd;

/// VeltoScript: tokenizes, compiles and runs scripts. It knows no questionnaire; a dialect derives from it to give
/// scripts their questions and objects, with a CSharedKeywordMap of its own that starts as a copy of m_pMapKeywords.
///
/// An object is used by one thread at a time and is cheap to construct. Errors are a ScriptError code, a position in
/// the text counted from 1, and a length.
class CVeltoLanguage {
public:
    static constexpr int64_t kDefaultRunLimit = 2'000'000;
    static constexpr int64_t kNoRunLimit = -1;

    /// Seeds this thread's random generator from the clock.
    CVeltoLanguage();
    CVeltoLanguage(const CVeltoLanguage&) = default;
    CVeltoLanguage& operator=(const CVeltoLanguage&) = default;
    virtual ~CVeltoLanguage() = default;

    // Compiling

    /// Compiles into an empty script. A text that the tokenizer refuses is tried again with words of letters only; when
    /// that fails too, the first error is reported. `emptyAllowed` accepts a script that leaves no value.
    bool Compile(const CString& text, ScriptMode mode, CPrecompiledScript& script, bool emptyAllowed, int& error,
                 int& position, int& length);
    /// Compiles with ScriptMode::ById.
    bool Compile(const CString& text, CPrecompiledScript& script, bool emptyAllowed, int& error, int& position,
                 int& length);
    /// Compiles a script that must leave a value, without the second try, and hands back a copy of its result token.
    bool VerifyScript(const CString& text, ScriptMode mode, CPrecompiledScript& script, int& error, int& position,
                      int& length, std::unique_ptr<CToken>& result);
    /// Rewrites a text that is written in `mode` in the other mode. False when it holds an error; it is then still
    /// rewritten if it could be read to its end, and left unchanged if not.
    bool TranslateScript(CString& text, ScriptMode mode);

    /// One pass of the tokenizer. `rebuilt` receives the translated text and `window` the colouring messages; both may
    /// be null. A failed pass leaves the tokens made so far in the script.
    bool FindTokens(const CString& text, CPrecompiledScript& script, int& error, int& position, int& length,
                    ScriptMode mode, bool lettersOnly, CString* rebuilt, CWnd* window);
    /// Sends a script editor kColourMessage for every token and kMarkErrorMessage for every unknown word.
    bool ColorizeScript(const CString& text, int& error, int& position, int& length, CWnd* window);
    /// First argument: the token type. Second: the position from 0 in the low 16 bits, the length in the high 16 bits.
    static constexpr uint32_t kColourMessage = 1125;
    static constexpr uint32_t kMarkErrorMessage = 1126;

    /// English (9) or French (12); empty for any other language and for an unknown code.
    static CString GetErrorMessageFromCode(int code, uint16_t language);

    // Running

    /// False for an empty stack and when the run is stopped; `error` is then set only if the cause has a code.
    /// `runContext` is kept for the dialect.
    virtual bool Run(const CPrecompiledScript& script, CTokenRunValue& result, int& error, int runContext);
    /// Runs the token at `index`, moves `index` to the token that runs next and counts one step.
    bool RunToken(const CPrecompiledScript& script, SlotList& slots, CPrecompiledScript::CGlobalValues& globals,
                  int& index, int& error, int64_t& steps, int depth);
    /// Allocates the values of a run and runs the global code of the script's modules.
    bool AllocateValuesAndModules(const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& values,
                                  int& error);
    /// Releases the references that the slots of a run hold.
    static void DereferenceValues(const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& values);
    /// Every copy that the evaluator makes; a deep copy in the base language.
    virtual void CopyRunValue(CTokenRunValue& target, const CTokenRunValue& source);

    // Conversions of any value. An array converts to a scalar through its first element; what cannot be converted gives
    // the empty value, false, or an empty container. `destination` may be the source.

    static void ToNumber(CTokenRunValue* destination, const CTokenRunValue& source);
    static void ToBoolean(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language);
    static void ToDate(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language);
    static void ToDictionary(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language);
    static void ToNumArray(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language);
    static void ToStringArray(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language);
    static void ToArray(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language);
    /// Whether a variant can hold such a value as it is.
    static bool IsImplictlyTranslatedInVariant(ValueType type, int16_t dimension);

    /// The method that turns a variant into the type of the variable that it is assigned to.
    struct VariantConversion {
        ObjectType target;
        MethodId id;
        const char16_t* name;
    };
    /// How a value of the type of `value` goes into a variable declared as `target`: as it is (null, with `allowed`),
    /// through the conversion given, or not at all. The compiler and the evaluator both follow it.
    static const VariantConversion* FindAssignment(const CToken& target, const CToken& value, bool& allowed);
    /// The value of `source` as the conversion method gives it. `result` may be the source.
    static void ConvertVariant(MethodId conversion, CTokenRunValue& result, const CTokenRunValue& source,
                               CVeltoLanguage* language);

    // JSON and XML

    /// Replaces the value. After a syntax error it holds what was read before the fault.
    static bool FromJSON(CTokenRunValue* value, const CString& text, bool needDictionary, bool needArray,
                         CString& error);
    /// The same for a text whose units have these origins: each text that is read, a key included, keeps those of
    /// the units that it was read from.
    static bool FromJSON(CTokenRunValue* value, const CString& text, const TextOrigins& origins, bool needDictionary,
                         bool needArray, CString& error);
    /// Adds the document's root to the value, which becomes a dictionary. A failure leaves it untouched.
    static bool FromXML(CTokenRunValue* value, const CString& text, CString& error);
    /// The same for a text whose units have these origins. A document that holds outside text gives outside text
    /// only, names, attributes and contents alike: it is decoded whole, so nothing read from it maps back to its units.
    static bool FromXML(CTokenRunValue* value, const CString& text, const TextOrigins& origins, CString& error);
    /// One member of a JSON object, or without a value only its name and colon. The name is not escaped.
    static CString AddJSONProperty(const CString& name);
    static CString AddJSONProperty(const CString& name, int value);
    static CString AddJSONProperty(const CString& name, double value);
    static CString AddJSONProperty(const CString& name, bool value);
    static CString AddJSONProperty(const CString& name, const CString& value);
    static CString AddJSONProperty(const CString& name, const char16_t* value);
    static CString AddJSONProperty(const CString& name, const COleDateTime& value);

    // Format patterns, in the locale of GetLanguageID

    /// Writes a number by a pattern such as "#,##0.00". An empty separator stands for the locale's.
    CString TranslateFormatNumber(const CString& pattern, double value, const CString& decimalSeparator,
                                  const CString& thousandsSeparator);
    /// The origins of a text that TranslateFormatNumber wrote: the prefix and the suffix are units of the pattern, and
    /// the number between them is the system's.
    static TextOrigins FormattedNumberOrigins(const CString& pattern, const TextOrigins& patternOrigins,
                                              int formattedLength);
    /// Turns a pattern such as "dd/MM/yyyy" into a format of COleDateTime::Format.
    static CString TranslateFormatDate(const CString& pattern);
    CString TranslateFormatDate(const CString& pattern, double date);

    // Statistics and text tests. "Loi" is French for a distribution.

    /// The standard normal distribution function, and its inverse.
    static double LoiNormale(double x);
    static double LoiNormaleInv(double probability);
    /// The two-tailed probability of Student's t.
    static double LoiStudent(double t, double degreesOfFreedom);
    /// The chi-square distribution function.
    static double LoiKhi2(double x, int32_t degreesOfFreedom);
    /// Sorts the values ascending and the positions with them. Equal values keep their order.
    static void QuickSortIndex(std::vector<double>& values, std::vector<int>& positions);
    /// A loose test of the shape; it accepts "@b.c".
    static bool IsEmail(const CString& text);
    static bool IsUKPostCode(const CString& text);

    // Keywords and types

    /// True for a word of the base language, whatever its case.
    static bool IsRegisteredKeyword(const CString& name);
    /// Destroys the base table at shut-down.
    static void FreeKeywords();

    /// `object` is the token that a member applies to, or null. ObjectType::None stands for no check.
    static ObjectType GetTypeFromParameter(ParameterCode code, const CToken* object);
    /// The code that is not optional; ParameterCode::None when the type has none.
    static ParameterCode GetParameterFromType(ObjectType type);
    static bool IsParameterOptional(ParameterCode code);
    static ObjectType GetObjectTypeFromValueTypeAndDimension(ValueType type, int16_t dimension);
    static bool IsObjectOfVeltoObjectType(const CToken& token, ObjectType type);
    /// Gives the token the value type and dimension of a result type; any other type leaves it unchanged.
    static void SetValueFromObjectType(CToken& token, ObjectType type, const CToken* object);

    // Reading script text. Positions count from 0.

    /// False when the name holds a blank, an operator or a marker.
    static bool IsValidKeyword(const CString& name);
    /// A valid keyword that begins with an ASCII letter.
    static bool IsValidVariableName(const CString& name);
    /// Accepts "." or "," as the decimal point, but not both.
    static bool IsNumber(const CString& text, double& value);
    /// The word at `start`: ASCII letters with `lettersOnly`, else everything up to a blank, operator or marker.
    static CString ExtractKeyword(const CString& text, int start, bool lettersOnly);
    /// Reads the next word of the line and moves behind it. False unless it begins with an ASCII letter.
    static bool ExtractVariable(CString& name, const CString& text, int& position, bool upper);
    /// Moves over spaces and tabs.
    static void MoveToNextWord(const CString& text, int& position);
    /// Digits and points, after an optional minus, without a final point.
    static void ExtractNumber(const CString& text, int start, CString& number);
    /// `start` is behind the opening quote. `raw` is the text up to the closing quote; in `value` each escaped quote
    /// has lost its backslash. No other escape exists. False without a closing quote.
    static bool ExtractString(const CString& text, int start, CString& value, CString& raw);
    /// These four give the text from `start` up to the closing marker; false when there is none.
    static bool ExtractDelimitedToken(const CString& text, int start, char16_t delimiter, CString& out);
    static bool ExtractQuestionText(const CString& text, int start, CString& out);
    static bool ExtractQuestionValueText(const CString& text, int start, CString& out);
    static bool ExtractQuestionEntryCodeText(const CString& text, int start, CString& out);
    /// The bracketed literal at `start`; false when it does not begin with a bracket or is not closed.
    static bool ExtractJSON(const CString& text, int start, CString& out);
    /// Append the items of the inside of a set: quoted strings, or dates between "#", separated by ";".
    static bool CheckStringSet(const CString& text, CStringArray& strings);
    static bool CheckDateSet(const CString& text, std::vector<double>& dates);
    /// What the comparison or set test of an id answers; what RunComparator writes as 1 or 0.
    static bool Compares(ComparisonId id, const CTokenRunValue& left, const CTokenRunValue& right);

protected:
    /// For a dialect that seeds the generator itself, or that must not disturb a run in progress.
    struct Unseeded {};
    explicit CVeltoLanguage(Unseeded) {}

    /// For IsScriptUsingUnauthorisedModules: the dialect's own mark for each script that it has examined.
    using VisitedScripts = std::map<const CPrecompiledScript*, int>;

    // Keyword tables

    static CSharedKeywordMap m_pMapKeywords;
    static void PrepareKeywords(CKeywordMap& keywords);
    static void AddBuiltins(CKeywordMap& keywords);
    static void AddNumberMethodsAndProperties(CKeywordMap& keywords);
    static void AddStringMethodsAndProperties(CKeywordMap& keywords);
    static void AddDateMethodsAndProperties(CKeywordMap& keywords);
    static void AddArrayMethodsAndProperties(CKeywordMap& keywords);
    static void AddVariantMethodsAndProperties(CKeywordMap& keywords);
    static void AddDictionaryMethodsAndProperties(CKeywordMap& keywords);
    static void AddMethodResultTypeMethodsAndProperties(CKeywordMap& keywords);

    virtual const CKeywordMap& GetKeywordMap() const = 0;
    virtual bool IsRecognisedKeyword(const CString& word, const CKeyword*& keyword) = 0;

    // What the tokenizer asks a dialect. A recogniser reports an error by setting `error` and clearing `ok`, unless
    // `ok` is already false. It appends its translation, markers included, to `rebuilt` when that is not null; where it
    // appends nothing, the text is kept as written.

    /// Reads the inside of a set in braces: a number set into `numbers`, a string or date set into `tokenText`.
    /// `rebuilt` receives the inside.
    virtual bool FindTokenSet(const CString& text, TokenType& type, double& value, std::vector<int32_t>& numbers,
                              CString& tokenText, bool& ok, int& error, ScriptMode mode, CString& rebuilt);
    /// A name between "??", "$$" and "%%" markers. `type` and `tokenText` (the name) arrive set.
    virtual bool FindTokenQuestion(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                   CString& tokenText, bool& ok, int& error, CString* rebuilt) = 0;
    virtual bool FindTokenQuestionValue(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                        CString& tokenText, bool& ok, int& error, CString* rebuilt) = 0;
    virtual bool FindTokenQuestionEntryCode(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                            CString& tokenText, bool& ok, int& error, CString* rebuilt) = 0;
    /// A name between "^" markers (`marked`) or a bare word. `isArray` becomes the token's id, 0 or 1.
    virtual bool IsQuestionObject(const CString& name, ScriptMode mode, bool marked, int& question, bool& isArray,
                                  CString* rebuilt);
    /// Enters a module compiled elsewhere with CPrecompiledScript::AddImportedModule. The base knows none.
    virtual bool ImportModule(CPrecompiledScript& script, const CString& name);
    /// Reads a UTF-16 or UTF-8 file whose name may be relative to the folder of `baseFile`.
    virtual bool OpenRelativeFile(const CString& baseFile, const CString& fileName, CString& text);

    /// The type words of a user function. `byValue` is how the type is passed unless the declaration says otherwise.
    virtual bool IsValidParameterType(const CString& typeName, ParameterCode& code, bool& byValue) const;
    virtual bool IsValidReturnType(const CString& typeName, ObjectType& type) const;
    /// Accepts a constant of the parameter's type as its default value and makes the code optional.
    virtual bool CheckDefaultValue(ParameterCode& code, const CToken& token, CTokenRunValue& value);

    // What the compiler asks a dialect. A failure without an error code means "not mine": an override that has called
    // the base may then try its own rules.

    /// Checks the operands of a comparison; may replace them by tokens that it adds to the final stack.
    virtual bool IsCanCompare(CToken& comparator, CToken*& left, CToken*& right, CCompilation& compilation) const;
    /// Bind a member to its object, which becomes parameter 0. A property also gets its result type.
    virtual bool ReduceProperty(const CToken& object, CToken& property, int& error) const;
    virtual bool ReduceMethod(const CToken& object, CToken& method, int& error) const;
    /// Take all `operands` as the arguments of a bound method; on success it is pushed and added to the final stack. On
    /// failure the base leaves the operands as they were.
    virtual bool ReduceUnaryMethod(CToken& method, COperandStack& operands, CCompilation& compilation) const;
    virtual bool ReduceUnaryModifier(CToken& modifier, COperandStack& operands, CCompilation& compilation) const;
    /// Pops the arguments of a procedure into its parameters. The compiler adds it to the final stack.
    virtual bool ReduceProcedure(CToken& procedure, COperandStack& operands, CCompilation& compilation) const;
    /// The token that stands for an object where a value is needed: a new one, already in the final stack, or the
    /// object itself, as in the base. Null on failure, with the code in the compilation's fault.
    virtual CToken* AddImplicitObjectProperty(CToken& object, CCompilation& compilation) const;
    /// True for a call that may stand alone as a statement.
    virtual bool IsUsableAsProcedure(const CToken& token) const;
    virtual bool ReduceQuestion(CToken& token, int16_t& dimension, ValueType& type) = 0;
    virtual void ReduceDynamicQuestion(CToken& token);
    virtual bool ReduceCustomObject(CToken& token, CCompilation& compilation);
    virtual bool IsCurrentQMC();
    virtual bool IsCurrentQMP();
    /// Called on each script, module and function once its stack is built.
    virtual void FindScriptOptimisationInformation(CPrecompiledScript& script);
    /// True, with `fault` set, refuses the script.
    virtual bool IsScriptUsingUnauthorisedModules(const CPrecompiledScript& script, const CPrecompiledScript& root,
                                                  ScriptFault& fault, VisitedScripts& visited);

    /// Matches all `operands` against a prototype. On success they are popped into the call's parameters and the call
    /// has its result type; on failure the operands, the call and the final stack are as they were.
    bool ReducePrototypeAndSetReturn(const CString& prototype, ObjectType returnType, CToken& call,
                                     const CToken* object, COperandStack& operands, CCompilation& compilation,
                                     bool allowImplicitProperties) const;
    static bool IsMethodOrPropertyForObject(const CToken& member, const CToken& object);
    /// True for the objects that AddImplicitObjectProperty is asked about.
    static bool IsValueTypeObject(const CToken& token);
    /// Replaces an operand that is such an object by its implicit property.
    bool ReplaceObjectByProperty(CToken*& operand, CCompilation& compilation) const;
    /// The error for an argument that does not fit the parameter.
    static int GetErrorFromParameter(ParameterCode code);

    // What the evaluator asks a dialect. Where a result is not ignored, false stops the run.

    virtual void RunQuestion(const CToken& token, CTokenRunValue& result) = 0;
    virtual bool RunQuestionObject(const CToken& token, CTokenRunValue& result);
    virtual void RunResponse(int index, const TokenList& tokens, SlotList& slots);
    virtual void RunResponseCount(int index, const TokenList& tokens, SlotList& slots);
    virtual void RunQuestionValue(int index, const TokenList& tokens, SlotList& slots);
    virtual void RunQuestionEntryCode(int index, const TokenList& tokens, SlotList& slots);
    virtual bool RunDynamicNumber(const CToken& token, CTokenRunValue& result);
    virtual bool RunDynamicString(const CToken& token, CTokenRunValue& result);
    virtual bool RunDynamicDate(const CToken& token, CTokenRunValue& result);
    virtual bool RunCustomObject(const CToken& token, CTokenRunValue& result, const TokenList& tokens);
    virtual void RunStringSet(const CToken& token, CTokenRunValue& result);
    virtual void RunComparator(int index, const TokenList& tokens, SlotList& slots);
    /// The built-in functions.
    virtual bool RunUnary(int index, const TokenList& tokens, SlotList& slots, int& error);
    virtual bool RunProperty(int index, const TokenList& tokens, SlotList& slots, int& error);
    virtual bool RunMethod(int index, const TokenList& tokens, SlotList& slots, int& error);
    virtual bool RunModifier(int index, const TokenList& tokens, SlotList& slots, int& error);
    virtual bool RunProcedure(int index, const TokenList& tokens, SlotList& slots);
    /// The text of a value in the locale of GetLanguageID.
    virtual CString GetRunValueAsString(const CToken& token, const CTokenRunValue& value);
    /// The name that scripts see for a type.
    virtual CString RunObjectType(ValueType type, int16_t dimension);
    /// The file of "ReadTextFile".
    virtual CString ReadTextFileForSpecificLanguage(const CString& path, bool& read);
    /// The locale in which values become text; the user's default locale in the base.
    virtual int32_t GetLanguageID();
    /// Both are the current time in the base.
    virtual int32_t GetBaseSeed();
    virtual int32_t GetCustomSeed();

    /// The run functions of the tokens that the compiler makes for conversions and for `dictionary["key"] = value`.
    static bool RunMethodVariantConversion(CVeltoLanguage* language, int index, const TokenList& tokens,
                                           SlotList& slots, int& error);
    static bool RunModifierDictionary(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                      int& error);

    /// The run functions of the other members of the base language.
    using MemberFunction = std::remove_pointer_t<RunFunction>;
    static MemberFunction RunMethodNumber;
    static MemberFunction RunMethodString;
    static MemberFunction RunMethodStringColor;
    static MemberFunction RunPropertyString;
    static MemberFunction RunMethodDate;
    static MemberFunction RunPropertyDate;
    static MemberFunction RunMethodArray;
    static MemberFunction RunMethodNumberArray;
    static MemberFunction RunMethodIndexOfMinMax;
    static MemberFunction RunPropertyArray;
    static MemberFunction RunMethodVariant;
    static MemberFunction RunPolymorphMethodVariant;
    static MemberFunction RunPropertyVariant;
    static MemberFunction RunMethodDictionary;
    static MemberFunction RunPropertyDictionary;
    static MemberFunction RunPropertyMethodResult;

    /// Seeds this thread's random generator, then drops one draw and `(sum + 1) % 10 + 1` more.
    static void SeedRandomGenerator(int32_t sum);

    int m_runContext = 0;                   ///< The last argument of the latest Run.
    int64_t m_runLimit = kDefaultRunLimit;  ///< Tokens that one invocation may run; "SetMaxRun" changes it.
    bool m_doubleQuotes = false;            ///< For a dialect that writes into quoted text.
    /// Set by the operation that runs when it gave each unit of its result the origin of the unit it came from.
    bool m_resultOriginsAreExact = false;

private:
    friend class CCallResolver;
    friend class CEvaluator;
    friend class CCall;
    friend class CTokenizer;
    friend class CStackCompiler;
};

}  // namespace velto
