#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "foundation/indexed_list.h"
#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/collections.h"
#include "platform/database/work_mark.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"
#include "routing/condition.h"
#include "routing/routing_codes.h"
#include "routing/script_cache.h"

namespace velto {

class CQuestion;
class CQuestionnaire;
enum class ScriptDialect;
struct ScriptFault;

/// Why CFiltre could not read or accept a condition.
namespace ConditionError {
enum Code : int {
    None = 0,
    NotXml = 1,
    BadBlock = 2,
    UnexpectedElement = 3,
    UnknownQuestion = 4,
    BadResponses = 5,
    BadType = 6,
    MissingValue = 7,
    ValuesReversed = 8,
    BadScript = 9,
    WrongKindOfQuestion = 10,
};
}  // namespace ConditionError

/// A routing rule ("filtre"): if this condition holds at this moment of the interview, do that. It belongs to a start
/// question ("départ") and may act on a target question ("arrivée").
///
/// While interviews run, only its compiled scripts change, under its own lock.
/// Starts on a cache line: what deciding whether a routing runs reads, with its condition, lies in the line after the
/// stamps.
class alignas(64) CFiltre : public CObjet, public CAuditStamps<SYSTEMTIME> {
public:
    using CConditionVirtual = velto::CConditionVirtual;
    using CCondition = velto::CCondition;
    using CConditionBlock = velto::CConditionBlock;
    using BlockLogicType = velto::BlockLogicType;

    /// The fields of an e-mail routing's message.
    enum class RoutingCaptionType : int32_t { From = 1, To = 2, Bcc = 3, Subject = 4, Text = 5 };

    static const CString m_strEmptyString;

    CFiltre();
    /// The copy has no questionnaire and counts as moved.
    CFiltre(const CFiltre& other);
    /// Keeps the own questionnaire.
    CFiltre& operator=(const CFiltre& other);
    ~CFiltre() override;

    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    // ---- What it is, and where and when it runs ----

    int32_t GetCodeFiltre() const { return m_rule.id; }
    void SetCodeFiltre(int32_t id);
    /// The id that a store gives the routing with the row that it writes for it, or with the row that it takes away.
    /// As a rollback takes that work back, the routing gets its former id again, and the lookup by id follows.
    void SetGivenCodeFiltre(int32_t id, const CWorkMark& given);
    RoutingType GetTypeFiltre() const { return m_rule.type; }
    void SetTypeFiltre(RoutingType type) { m_rule.type = type; }
    const CString& GetName() const { return m_rule.name; }
    void SetName(const CString& name) { m_rule.name = name; }
    const CString& GetDescription() const { return m_rule.description; }
    void SetDescription(const CString& description) { m_rule.description = description; }
    const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
    void SetQuestionnaire(const CQuestionnaire* questionnaire) { m_questionnaire = questionnaire; }

    /// A question id, or one of the special lists (kStartAtEveryQuestion and its like).
    int32_t GetCodeQuestionDepart() const { return m_rule.startQuestionId; }
    /// A change marks the routing as moving and its questionnaire as unprepared.
    void SetCodeQuestionDepart(int32_t id);
    int32_t GetCodeQuestionArrivee() const { return m_rule.targetQuestionId; }
    void SetCodeQuestionArrivee(int32_t id) { m_rule.targetQuestionId = id; }
    static bool IsArrivalQuestionNeeded(RoutingType type);
    /// The rank among the routings of the start question. Setting it marks the routing as moving.
    int32_t GetRoutingOrder() const { return m_rule.order; }
    void SetRoutingOrder(int32_t order);
    /// The versions in which it applies; empty for all.
    const CDWordArray& GetVersions() const { return m_rule.versions; }
    void SetVersions(const CDWordArray& versions) { m_rule.versions = versions; }

    bool IsBefore() const { return m_rule.before; }
    void SetBefore(bool value) { m_rule.before = value; }
    /// While the start question's page is shown.
    bool IsDuring() const { return m_rule.during; }
    void SetDuring(bool value) { m_rule.during = value; }
    bool IsAfter() const { return m_rule.after; }
    void SetAfter(bool value) { m_rule.after = value; }
    bool IsEdits() const { return m_rule.edits; }
    void SetEdits(bool value) { m_rule.edits = value; }
    /// When an answer of the page is rejected.
    bool IsOnError() const { return m_rule.onError; }
    void SetOnError(bool value) { m_rule.onError = value; }
    /// Also when another routing has skipped the start question.
    bool IsEvenWhenSkipped() const { return m_rule.whenSkipped; }
    void SetEvenWhenSkipped(bool value) { m_rule.whenSkipped = value; }

    /// Made during preparation for a semi-open response, and never stored.
    bool IsImplicit() const { return m_rule.implicit; }
    void SetImplicit(bool value) { m_rule.implicit = value; }
    /// A change marks the routing as moved.
    bool IsDeleted() const { return m_rule.deleted; }
    void SetDeleted(bool deleted);
    /// Change marks for the stores.
    bool HasMoved() const { return m_rule.moved.Get(); }
    void SetMoved(bool value) { m_rule.moved.Set(value); }
    /// Cleared by the store that saved the place, in the work that the rollback of that save takes back.
    void SetMoved(bool value, CWorkMark work) { m_rule.moved.Set(value, std::move(work)); }
    bool IsCurrentlyMoving() const { return m_rule.currentlyMoving; }
    void SetCurrentlyMoving(bool value) { m_rule.currentlyMoving = value; }
    /// Whether an attached debugger is told when the condition or a value script is evaluated.
    bool IsDebugCondition() const { return m_rule.debugCondition; }
    void SetDebugCondition(bool value) { m_rule.debugCondition = value; }
    bool IsDebugIfTrue() const { return m_rule.debugIfTrue; }
    void SetDebugIfTrue(bool value) { m_rule.debugIfTrue = value; }
    bool IsDebugIfFalse() const { return m_rule.debugIfFalse; }
    void SetDebugIfFalse(bool value) { m_rule.debugIfFalse = value; }

    // ---- The condition ----

    /// Null without one.
    CConditionVirtual* GetConditionObject() const { return m_condition.get(); }
    /// The condition that the routing tests: its tree, or without one the leaf that Preparer builds from the flat
    /// form, which `built` then holds. What stores the routing stores this, so that it reads back as it runs.
    const CConditionVirtual& GetConditionToStore(std::unique_ptr<CConditionVirtual>& built,
                                                 const CQuestionnaire& questionnaire) const;
    void SetConditionObject(std::unique_ptr<CConditionVirtual> condition) { m_condition = std::move(condition); }
    /// The script of a condition that is a single leaf; else empty.
    CString GetCondition() const;
    /// Makes the condition one script leaf.
    void SetCondition(const CString& script);
    /// How the designer entered the condition; not interpreted here.
    int16_t GetConditionInterfaceType() const { return m_rule.conditionInterfaceType; }
    void SetConditionInterfaceType(int16_t type) { m_rule.conditionInterfaceType = type; }

    /// The flat form as last read, from which Preparer builds a missing tree. The values text ("modalités") holds
    /// response ids joined by ";", or numbers joined by "@".
    ConditionType GetTypeCondition() const { return m_rule.storedType; }
    void SetTypeCondition(ConditionType type) { m_rule.storedType = type; }
    const CString& GetModalites() const { return m_rule.storedValues; }
    void SetModalites(const CString& values) { m_rule.storedValues = values; }
    /// What Preparer has read from the values text: response ids, or bounds ("bornes").
    void DonnerModalites(CDWordArray& ids) const { ids = m_rule.startResponseIds; }
    double GetBorneMin() const { return m_rule.lowerBound; }
    void SetBorneMin(double value) { m_rule.lowerBound = value; }
    double GetBorneMax() const { return m_rule.upperBound; }
    void SetBorneMax(double value) { m_rule.upperBound = value; }

    /// The flat form in which archives and stores keep the condition to store. That form has no place for a leaf's
    /// question, so a leaf that tests another question than the start question is given as a block.
    void GetStoredCondition(ConditionType& type, CString& text, CString& values,
                            const CQuestionnaire& questionnaire) const;
    /// The reverse, for the start question that is set; a block is read as ReadStoredConditionBlock reads it.
    [[nodiscard]] bool SetStoredCondition(ConditionType type, const CString& text, const CString& values,
                                          const CQuestionnaire& questionnaire, CString& error);
    /// Makes the condition a block from the XML that a store keeps. False, with what is wrong in `error` and the tree
    /// as it was, for a text that no writer gives: one that is no XML or has another root, an element that is no
    /// condition, or a condition or block without an attribute that the writer gives it, or with one that cannot be
    /// read. An empty text leaves the tree as it is; a block without conditions is read as one.
    [[nodiscard]] bool ReadStoredConditionBlock(const CString& text, const CQuestionnaire& questionnaire,
                                                CString& error);
    /// Makes the condition one leaf, from the flat form.
    void CreateCondition(int32_t questionId, ConditionType type, const CString& text, const CString& values,
                         const CQuestionnaire& questionnaire);
    /// Makes the condition a block, from its XML. A failure gives a ConditionError and leaves the tree as it is.
    bool CreateConditionBlockFromXML(const CString& text, const CQuestionnaire& questionnaire, int& error,
                                     int& errorStart, int& errorEnd);
    /// The tree of a script that has a shape which the assisted editor can show.
    static bool IsScriptTranslatableIntoConditionBlock(const CString& script, const CQuestionnaire& questionnaire,
                                                       int32_t questionId,
                                                       std::unique_ptr<CConditionVirtual>& condition);
    /// `depth` plus the levels of blocks above the deepest node.
    static int CheckDepthOfBlock(const CConditionVirtual* condition, int depth);

    // ---- The settings of the action ----

    /// What these hold depends on the type. An e-mail routing in a questionnaire takes a value if true as the message
    /// of the default language instead.
    const CString& GetValueIfTrue() const { return m_rule.valueIfTrue; }
    void SetValueIfTrue(const CString& text);
    const CString& GetValueIfFalse() const { return m_rule.valueIfFalse; }
    void SetValueIfFalse(const CString& text) { m_rule.valueIfFalse = text; }
    /// The settings of any type as the two texts that archives and stores keep.
    void ToCommonString(CString& valueTrue, CString& valueFalse) const;
    /// False, with what is wrong in `error` and the settings as they were, for a web service whose XML cannot be read.
    [[nodiscard]] bool FromCommonString(const CString& valueTrue, const CString& valueFalse, CString& error);

    /// The message blocks the way on.
    bool EstBloquant() const { return m_rule.blocking; }
    void SetBloquant(bool value) { m_rule.blocking = value; }
    int32_t GetLanguageId() const { return m_rule.languageId; }
    void SetLanguageId(int32_t id) { m_rule.languageId = id; }
    int32_t GetCharset() const { return m_rule.charset; }
    void SetCharset(int32_t charset) { m_rule.charset = charset; }
    int32_t GetVersionId() const { return m_rule.versionId; }
    void SetVersionId(int32_t id) { m_rule.versionId = id; }

    /// The responses to ignore are listed, as ids joined by ";", and not chosen by the value-if-true script.
    bool IsIgnoreResponseByGUI() const { return m_rule.ignoreByList; }
    void SetIgnoreResponseByGUI(bool value) { m_rule.ignoreByList = value; }
    const CString& GetIgnoredReponses() const { return m_rule.ignoredResponses; }
    void SetIgnoredReponses(const CString& ids) { m_rule.ignoredResponses = ids; }
    /// What Preparer has read from that list.
    void GetIgnoredResponsesVector(CDWordArray& ids) const { ids = m_rule.ignoredResponseIds; }

    const CString& GetWsURL() const { return m_rule.webService.url; }
    void SetWsURL(const CString& url) { m_rule.webService.url = url; }
    const CString& GetWsMethod() const { return m_rule.webService.method; }
    void SetWsMethod(const CString& method) { m_rule.webService.method = method; }
    const CString& GetWsBody() const { return m_rule.webService.body; }
    void SetWsBody(const CString& body) { m_rule.webService.body = body; }
    /// The interview waits for the web service's answer.
    bool IsWsWait() const { return m_rule.webService.wait; }
    void SetWsWait(bool wait) { m_rule.webService.wait = wait; }
    int16_t GetWsInterfaceType() const { return m_rule.webService.interfaceType; }
    void SetWsInterfaceType(int16_t type) { m_rule.webService.interfaceType = type; }
    void GetWsHeaders(CStringArray& names, CStringArray& values) const;
    /// Keeps exactly one value for each name.
    void SetWsHeaders(const CStringArray& names, const CStringArray& values);

    // ---- Messages, by language id ----

    std::map<int32_t, CString>& AccessAllMessages() { return m_rule.messages; }
    const std::map<int32_t, CString>& AccessAllMessages() const { return m_rule.messages; }
    const CString& GetLocalisedMessage(int32_t languageId) const;
    /// Falls back on the questionnaire's default language.
    const CString& GetMessageW(int32_t languageId) const;
    /// An empty text removes the message.
    void SetLocalisedMessage(int32_t languageId, const CString& text);
    void SetMessage(int32_t languageId, const CString& text) { SetLocalisedMessage(languageId, text); }
    CString GetLocalisedMailField(int32_t languageId, RoutingCaptionType field) const;
    void SetLocalisedMailField(int32_t languageId, RoutingCaptionType field, const CString& text);
    /// All of them as one property list. A text without properties is the message of the default language.
    CString GetAllMessages() const;
    void SetAllMessages(int32_t defaultLanguageId, const CString& text);

    // ---- Preparation and compiled scripts ----

    /// Builds what interviews read, and drops every compiled script.
    void Preparer(const CQuestionnaire& questionnaire);
    /// Drops every compiled script, those of the leaves too. Must not run while interviews use the routing.
    void PrepareCache(const CQuestionnaire& questionnaire) const;

    /// Each compiles its script on first use and is false when it does not compile. The getters of one value text share
    /// one cache, so the routing's type decides which of them is called.
    bool GetConditionSafeCompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const;
    bool GetValueTrueSafeCompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const;
    bool GetValueFalseSafeCompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const;
    bool GetRWVeltoScriptCompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const;
    bool GetWebServiceCompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const;
    bool GetWebServiceOnErrorCompiledStack(const CPrecompiledScript*& script,
                                           const CQuestionnaire& questionnaire) const;
    bool GetQMXPropertiesStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const;
    /// Compiles with the interview dialect, outside any cache. With `needsValue` the script must leave a value.
    static bool GetCompiledStackFromExpression(const CString& expression, CPrecompiledScript& script,
                                               const CQuestionnaire& questionnaire, int32_t questionId, bool byShortcut,
                                               bool needsValue, int& error, int& errorStart, int& errorLength);
    /// Compiles a text of this routing again, outside any cache, for the error that made one of the getters above
    /// false; the arguments are those that the getter compiles with. The text is kept with question ids, so it is
    /// rewritten with the shortcuts, as its author wrote it, and the error's place is counted in that text.
    ScriptFault FindScriptFault(const CQuestionnaire& questionnaire, CString& text, ScriptDialect dialect,
                                bool needsValue) const;
    /// Adds the resource indexes of the script modules that the routing's scripts use.
    void FindUsedModulesInScript(const CQuestionnaire& questionnaire, std::set<int>& modules) const;

    /// A script with its questions named by shortcut, for each dialect; and back. A script that cannot be translated
    /// comes back unchanged.
    static CString TranslateCondition(const CString& script, const CQuestionnaire& questionnaire, int32_t questionId);
    static CString TranslateVeltoScript(const CString& script, const CQuestionnaire& questionnaire, int32_t questionId);
    static CString TranslateVeltoScriptQmx(const CString& script, const CQuestionnaire& questionnaire,
                                           int32_t questionId);
    static CString TranslateVeltoScriptWebService(const CString& script, const CQuestionnaire& questionnaire,
                                                  int32_t questionId);
    static CString TranslateConditionFromShortcut(const CString& script, const CQuestionnaire& questionnaire,
                                                  int32_t questionId);
    /// After an XML import: translates the scripts of every routing back, and prepares it.
    static void TranslateScriptsFromShortcut(CQuestionnaire& questionnaire);

    // ---- External forms ----

    void Serialize(CArchiveVersion& archive) override;
    /// Adds a Routing element. Unless `listOpen`, it first adds and enters a Routings element, which the caller leaves.
    /// `question` is null for a routing that is not written inside its start question.
    void ToXML(CMarkup& xml, bool& listOpen, const CQuestion* question, const CQuestionnaire& questionnaire) const;
    /// Adds the routings of a Routings child to the questionnaire, with their scripts as read. When the condition of
    /// one cannot be read, none is added, the result is false and `failedRoutingId` names it.
    static bool FromXML(CMarkup& xml, const CQuestion* question, CQuestionnaire* questionnaire,
                        int32_t& failedRoutingId);
    /// One Routing element that names its start and target by shortcut. With `byEntryCode`, the responses of a leaf are
    /// read as entry codes. False without a Routing child, and false too when the document notes damage once the
    /// routing is read, such as a number of it that cannot be read (`CMarkup::GetDamage` names it); the routing then
    /// holds what was read and is not to be used.
    void ToXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire) const;
    bool FromXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire, bool byEntryCode);

    /// An estimate in bytes; `contentOnly` leaves out the routing object itself.
    uint32_t CalculateMemoryUsage(bool contentOnly) const;
    CListLink& GetListLink() const { return m_listLink; }

protected:
    /// Everything but the questionnaire and the compiled scripts.
    void CopyProperties(const CFiltre& other);
    /// The responses as the designer shows them: "{ 1; 3; NR }".
    CString BuildListOfModalities(const CDWordArray& ids, const CQuestion& question) const;
    static ConditionType ToNewConditionTypeFromClosed(ConditionType type);
    static ConditionType ToNewConditionTypeFromNumeric(ConditionType type);
    static std::unique_ptr<CCondition> LeafFromFlatForm(int32_t questionId, ConditionType type, const CString& text,
                                                        const CString& values, const CQuestionnaire& questionnaire);
    /// A failure gives a ConditionError.
    bool CheckCondition(const CQuestionnaire* questionnaire, const CCondition& leaf, int& error) const;

    void SerializeMapLongString(CArchiveVersion& archive);
    /// Reads the next child as a condition. With no child left, `condition` is null and the result true.
    bool ConditionFromXML(CMarkup& xml, bool byEntryCode, const CQuestionnaire* questionnaire,
                          std::unique_ptr<CConditionVirtual>& condition, int& error);
    /// The entry codes by which a leaf's responses may be named, and the id that each stands for.
    void PrepareEntryCodesforExchange(const CQuestion& question, CStringArray& codes, CDWordArray& ids) const;
    /// The scripts are translated only when a questionnaire is given.
    void WebServiceToXML(CMarkup& xml, const CQuestionnaire* questionnaire) const;
    void WebServiceFromXML(CMarkup& xml, bool isRoot);

    bool GetPrecompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire,
                             const CString& text, ScriptDialect dialect, bool needsValue, CScriptCache& cache) const;

private:
    friend class velto::CCondition;
    class XmlReader;
    struct StoredBlockRead;

    struct WebService {
        CString url;
        CString method = u"GET";
        CString body;
        CStringArray headerNames;
        CStringArray headerValues;
        bool wait = true;
        int16_t interfaceType = 0;
    };

    struct Rule {
        Rule();

        // What decides whether the routing runs comes first, up to the versions.
        int32_t id = -1;
        int32_t startQuestionId = kNoStartQuestion;
        int32_t targetQuestionId = -1;
        RoutingType type = RoutingType::Unset;
        bool before = false;
        bool during = false;
        bool after = true;
        bool edits = false;
        bool onError = false;
        bool whenSkipped = false;
        bool implicit = false;
        bool deleted = false;
        CUndoable<bool> moved = true;
        bool currentlyMoving = false;
        bool debugCondition = false;
        bool debugIfTrue = false;
        bool debugIfFalse = false;
        bool blocking = false;
        bool ignoreByList = true;
        CDWordArray versions;
        int32_t order = 0;
        CString name;
        CString description;

        int16_t conditionInterfaceType = -1;
        ConditionType storedType = ConditionType::Unset;
        CString storedText;
        CString storedValues;
        CDWordArray startResponseIds;
        double lowerBound;
        double upperBound;

        CString valueIfTrue;
        CString valueIfFalse;
        int32_t languageId = 0;
        int32_t charset = -1;
        int32_t versionId = -1;
        CString ignoredResponses;
        CDWordArray ignoredResponseIds;
        WebService webService;
        std::map<int32_t, CString> messages;
        /// The id with the fate of the work that gave it, which the plain `id` that lookups read follows.
        CUndoable<int32_t> givenId = -1;
    };

    /// Sets the id back to the one that the work still standing gave it.
    const std::shared_ptr<const std::function<void()>>& IdPutBack();

    void TranslateValuesFromShortcut(const CQuestionnaire& questionnaire);
    void WriteSettingsToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const;

    std::unique_ptr<CConditionVirtual> m_condition;
    Rule m_rule;
    const CQuestionnaire* m_questionnaire = nullptr;
    mutable CListLink m_listLink;
    std::shared_ptr<const std::function<void()>> m_idPutBack;
    mutable std::mutex m_cacheLock;
    mutable CScriptCache m_compiledCondition;
    mutable CScriptCache m_compiledIfTrue;
    mutable CScriptCache m_compiledIfFalse;
};

}  // namespace velto
