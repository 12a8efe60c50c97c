#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"
#include "quota/quota_cell.h"
#include "quota/quota_constants.h"
#include "quota/quota_issue.h"
#include "quota/quota_question.h"
#include "quota/quota_question_set.h"
#include "quota/quota_response.h"

namespace velto {

class CArchive;
class CDataObject;
class CMarkup;
class CMasqueLanguage;
class CMasqueSaisie;
class CQuestion;
class CQuestionnaire;
class CQuestionnaireCompatibilityCheckResultList;

/// How many interviews of which kind a survey needs, and how many it has: a tree whose levels alternate between
/// questions and their lines. The quota is the root and owns every node.
///
/// Nodes are named by token. A line that is moved gets a new one, and a pointer to a node lasts until the next edit.
/// Tree order is a question, then its lines; a line, then its members, then its sub-questions. An operation that ends
/// in _Question or _Response does for one node and its subtree what its namesake does for the tree.
///
/// There is no lock, and const lookups fill caches: one thread at a time. Only copying, assigning from a quota,
/// GetUpdateTree and SerializeClient leave it wholly untouched, so many threads may do those at once.
class CQuota : public CQuotaQuestionSet, public CQuotaCell {
public:
    using AllocationType = CQuotaConstants::QuotaAllocationType;
    using SerializationType = CQuotaConstants::QuotaSerializationType;
    using UpdateType = CQuotaConstants::QuotaUpdateType;
    /// By question id.
    using NumericRanges = std::map<int32_t, QuotaRanges>;
    /// The questions in play in a selection, by id, and whether the path walked so far has matched each.
    using SelectionSet = std::map<int32_t, bool>;
    using Lines = std::vector<const CQuotaResponse*>;
    /// Question and response codes, from the first level down to a node. A question has the response code -1.
    using CodePath = std::list<std::pair<int32_t, int32_t>>;

    /// The answers of one interview to the questions that the tree uses, by question id.
    struct Category {
        /// The values of numericAnswers. The ranges are those of GetNumericRanges.
        static constexpr int32_t kNoValue = 0;
        static constexpr int32_t kOutsideRanges = 1;
        static constexpr int32_t kFirstRange = 2;

        static int32_t RangeIndexOf(double value, const QuotaRanges& ranges);
        bool operator==(const Category&) const = default;

        /// Response codes; the single code -1 when the question was passed without an answer.
        std::map<int32_t, std::vector<int32_t>> closedAnswers;
        std::map<int32_t, int32_t> numericAnswers;
    };

    /// Archives and old quota strings hold no more levels than this, so that every walk may recurse.
    static constexpr int kMaxNesting = 1000;

    CQuota();
    /// A copy starts unlocked and without modified tokens.
    CQuota(const CQuota& other);
    /// Unlocks. Keeps the update state, the modified tokens and the allocations of agents that `other` lacks.
    CQuota& operator=(const CQuota& other);
    ~CQuota() override;

    /// Restores the shortcuts, import settings and captions that most formats leave out.
    void FillMissingInfo(const CQuestionnaire& questionnaire);

    // Settings. With change tracking on, each setter but the first marks the settings as modified.

    int GetTreeRevisionNumber() const { return m_revision; }
    void SetTreeRevisionNumber(int revision) { m_revision = revision; }
    /// Whether running interviews count as observed.
    bool IsIncludeRunning() const { return m_settings.includeRunning; }
    void SetIncludeRunning(bool include);
    bool IsSingleTarget() const { return m_settings.singleTarget; }
    void SetSingleTarget(bool single);
    CQuotaConstants::InterviewQuotaType GetInterviewQuotaType() const { return m_settings.interviewQuotaType; }
    void SetInterviewQuotaType(CQuotaConstants::InterviewQuotaType type);
    bool IsShowQuotaInVeltoClient() const { return m_settings.showInClient; }
    void SetShowQuotaInVeltoClient(bool show);
    bool IsSaveRunningCounts() const { return m_settings.saveRunningCounts; }
    void SetSaveRunningCounts(bool save);
    /// For the lines that the editing operations make themselves.
    CQuotaConstants::AllowOverQuotaType GetDefaultAllowOverQuota() const { return m_settings.defaultAllowOverQuota; }
    void SetDefaultAllowOverQuota(CQuotaConstants::AllowOverQuotaType allow);

    // The survey's own targets and allocations

    /// The interviews wanted, and the base of the percentages of the first level.
    int GetMinimumTarget() const { return m_minimum.count; }
    void SetMinimumTarget(int count) { m_minimum = QuotaTarget::OfCount(count); }
    /// With `resolve`, a form that was not derived yet is worked out from the other; -1 when it cannot be.
    int GetMaximumTargetCount(bool resolve) const;
    double GetMaximumTargetPercentage(bool resolve) const;
    int GetObservedCount() const;
    /// What is left to do once the available contacts are used up; never negative.
    int GetMissingCount(bool useMaximum) const;
    /// The target less the observed count, and less the completed count. Both are negative beyond the target.
    int GetToDoCountMinimum(bool useMaximum) const;
    int GetToDoCountMaximum(bool useMaximum) const;

    /// An allocation that is new takes the targets and the counts whatever the flags say.
    void SetAllocationForFaceAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets, bool counts);
    void SetAllocationForWebAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets, bool counts);
    void AddFaceAllocationAgent(int32_t agent) { m_face.agents.try_emplace(agent); }
    void AddWebAllocationAgent(int32_t agent) { m_web.agents.try_emplace(agent); }
    /// These append, in ascending order.
    void GetFaceAllocationAgents(std::vector<int32_t>& agents) const;
    void GetWebAllocationAgents(std::vector<int32_t>& agents) const;
    /// From the quota and from every line. CQuotaConstants::kNoAgent removes every agent.
    void RemoveFaceAllocationAgent(int32_t agent);
    static void RemoveFaceAllocationAgent_Question(CQuotaQuestion* question, int32_t agent);
    static void RemoveFaceAllocationAgent_Response(CQuotaResponse* line, int32_t agent);
    void RemoveWebAllocationAgent(int32_t agent);
    static void RemoveWebAllocationAgent_Question(CQuotaQuestion* question, int32_t agent);
    static void RemoveWebAllocationAgent_Response(CQuotaResponse* line, int32_t agent);

    // Lookup by token. What is not found is null.

    /// Finds a question at any depth, whatever the flag.
    CQuotaQuestion* FindQuestion(int token, bool recursive) const override;
    CQuotaResponse* FindResponse(int token) const override;
    CQuotaQuestion* FindQuestionForResponse(int token) const;
    /// The question or the group that holds the line.
    CQuotaResponseSet* FindResponseSetForResponse(int token) const;
    /// A null for the root token first, then the lines in tree order. True when there are as many as tokens.
    bool FindResponses(const std::vector<int>& tokens, std::vector<CQuotaResponse*>& lines) const;
    static void FindResponses_Question(CQuotaQuestion* question, const std::vector<int>& tokens,
                                       std::vector<CQuotaResponse*>& lines);
    static void FindResponses_Response(CQuotaResponse* line, const std::vector<int>& tokens,
                                       std::vector<CQuotaResponse*>& lines);
    /// The tokens from the root, or from `ancestor`, down to `token`. False when that is not above it.
    bool GetTokenPath(int token, bool responsesOnly, std::list<int>& path) const;
    bool GetTokenPathRelative(int ancestor, int token, bool responsesOnly, std::list<int>& path) const;
    /// A path that outlasts the tokens. Groups and ranges have no code of their own, so FindTokenPath gives the first
    /// node that fits; -1 when there is none.
    bool GetTokenPath(int token, CodePath& path) const;
    int FindTokenPath(const CodePath& path) const;
    /// Whether every question from the line up to the root is imported.
    bool CheckAllParentsImported(int responseToken) const;

    void RefreshCache() const;
    void RefreshCache_Question(CQuotaQuestion* question) const;
    void RefreshCache_Response(CQuotaResponse* line) const;
    void ResetQuestionCache() const { m_questionCache.clear(); }
    void ResetResponseCache() const { m_responseCache.clear(); }

    // Listing, in tree order. The lists are appended to unless a comment says otherwise.

    /// Replaces `questions`; true when there is one.
    bool FindAllQuestionsByCode(int32_t code, std::vector<CQuotaQuestion*>& questions) const;
    /// The same, but only below the lines that the category selects.
    bool FindAllQuestionsByCode(int32_t code, const Category& category, std::vector<CQuotaQuestion*>& questions) const;
    static void FindAllQuestionsByCode_Question(CQuotaQuestion* question, int32_t code,
                                                std::vector<CQuotaQuestion*>& questions);
    static void FindAllQuestionsByCode_Response(CQuotaResponse* line, int32_t code,
                                                std::vector<CQuotaQuestion*>& questions);
    /// Replaces `ids` with the distinct question ids.
    void GetAllQuestions(std::vector<int32_t>& ids) const { ids = QuestionIds(); }
    static void GetAllQuestions_Question(CQuotaQuestion* question, std::vector<int32_t>& ids);
    static void GetAllQuestions_Response(CQuotaResponse* line, std::vector<int32_t>& ids);
    bool IsContainsQuestion(int32_t id) const { return IndexOf(QuestionIds(), id) >= 0; }
    /// The ids below the question, its own, and those above it from the nearest; none twice.
    void GetAllQuestionsRelatedToQuestion(int32_t id, std::vector<int32_t>& ids) const;
    static void GetAllQuestionsRelatedToQuestion_Question(CQuotaQuestion* question, int32_t id,
                                                          std::vector<int32_t>& ids);
    static void GetAllQuestionsRelatedToQuestion_Response(CQuotaResponse* line, int32_t id, std::vector<int32_t>& ids);
    /// The root token comes first.
    void GetAllTokens(std::vector<int>& tokens) const;
    static void GetAllTokens_Question(CQuotaQuestion* question, std::vector<int>& tokens);
    static void GetAllTokens_Response(CQuotaResponse* line, std::vector<int>& tokens);
    /// Without the node's own token. The number has no effect.
    static void GetChildTokens_Question(CQuotaQuestion* question, int, std::vector<int>& tokens);
    static void GetChildTokens_Response(CQuotaResponse* line, int, std::vector<int>& tokens);
    int GetResponseCount() const;
    static int GetResponseCount_Question(CQuotaQuestion* question);
    static int GetResponseCount_Response(CQuotaResponse* line);
    /// Ignores case.
    bool IsContainsImport(const CString& text) const;
    static bool IsContainsImport_Question(CQuotaQuestion* question, const CString& text);
    static bool IsContainsImport_Response(CQuotaResponse* line, const CString& text);
    /// The question's groups and its lines of the category's answer; all its lines when there is no answer.
    static void SelectResponses(CQuotaQuestion* question, const Category& category,
                                std::vector<CQuotaResponse*>& lines);
    static CQuotaConstants::QuotaQuestionType GetQuotaQuestionTypeFromSurveyQuestion(const CQuestion* question);

    // Numeric ranges

    /// Cuts the ranges, and the new one, at each other's ends. Always true.
    static bool AddRange(QuotaRanges& ranges, const QuotaRange& range);
    static void FindNumericRangesInResponses(const Lines& lines, QuotaRanges& ranges);
    static void UpdateNumericRangesForQuestion(const CQuotaQuestion* question, QuotaRanges& ranges);
    /// Replaces `ranges`. Every question of the tree has an entry, which is empty unless it is numeric.
    void GetNumericRanges(NumericRanges& ranges) const;
    /// Whether an answer with that index of Category::numericAnswers falls on the line or on one of its members.
    bool IsNumericResponseForIndex(const CQuotaResponse* line, const QuotaRanges& ranges, int32_t index) const;
    /// False when the line overlaps a range of the question that has another token.
    static bool CheckValidRange(const CQuotaQuestion& question, const CQuotaResponseNumeric& line);

    // Editing. Each addition stores a copy and gives its token, or a CQuotaConstants::EditError with nothing changed.

    /// Adds under a line or the root, beside the question `positionToken` or else last. With a position, a question
    /// of the same token and code at that place is replaced.
    int AddQuestion(int parentToken, const CQuotaQuestion& question, bool addNoAnswerLines, int positionToken,
                    bool before);
    /// Appends to a question or a group.
    int AddResponse(int parentToken, const CQuotaResponse& line, bool keepToken);
    int AddResponseNumeric(int parentToken, double min, double max);
    bool RemoveQuestion(int token) override;
    virtual bool RemoveResponse(int token);
    void RemoveAllQuestions() override;
    /// Gives a subtree tokens of this tree. Only its top can keep its own.
    void ReplaceTokens_Question(CQuotaQuestion* question, int parentToken, bool keepToken);
    void ReplaceTokens_Response(CQuotaResponse* line, int parentToken, bool keepToken);
    static int IncreaseToken(int& counter);

    // Groups. Lines move within their question, and a percentage is expressed anew so that it asks for as many
    // interviews as before. A "{ DK /NA }" line stays where it is, and so does one that its destination would refuse.

    /// Groups the lines, or makes an empty group when the first token is a question's.
    int AddGroup(const CString& name, const std::vector<int>& tokens);
    /// Hands the members to the group's parent. False, with nothing changed, when that would refuse one of them.
    bool RemoveGroup(int groupToken);
    /// The destination is the question or one of its groups. Appends the token of each line that now stands there.
    void MoveResponsesQuota(const std::vector<int>& tokens, int destination, std::vector<int>& newTokens);

    // Deriving counts from percentages and percentages from counts. The base is the minimum of the level above.

    void UpdateCountsAndPercentages();
    void UpdateCountsAndPercentages_Question(int base, CQuotaQuestion* question) const;
    void UpdateCountsAndPercentages_Response(int base, CQuotaResponse* line) const;
    /// While this is on, nothing is derived.
    bool IsUpdateCountsAndPercentagesLocked() const { return m_derivationLocked; }
    void SetUpdateCountsAndPercentagesLocked(bool locked) { m_derivationLocked = locked; }
    /// Whether every minimum equals its maximum.
    bool CheckTargetsEqual() const;
    static bool CheckTargetsEqual_Question(const CQuotaQuestion* question);
    static bool CheckTargetsEqual_Response(const CQuotaResponse* line);

    // The category of an interview

    /// Replaces `category`. With `moveForward`, the questions that routings skip on the way to the next classic
    /// screen count as passed; false when there is no such screen.
    bool GetCategoryForInterview(const CMasqueSaisie& interview, Category& category, bool moveForward) const;
    /// Adds the answers that the category lacks, but for the question at `skippedQuestionIndex` (-1 for none).
    void AddMasqueInfoToCategory(const CMasqueSaisie& interview, Category& category, int skippedQuestionIndex) const;
    /// Reads "Q1:2,3;Q2:*" into `category`, appends the questions named to `targets`, and takes the answers to the
    /// related questions from the language's interview. Always true.
    bool GetCategoryAndTargetForOldString(const CQuestionnaire& questionnaire, CMasqueLanguage& language,
                                          const CString& text, Category& category, std::vector<int32_t>& targets) const;

    // Counting, at the root and on every line that the category falls into. Line states are left as they are.

    void AddRunningInterview(const Category& category) { UpdateInterviewCounts(category, 1, 0, 0); }
    void RemoveRunningInterview(const Category& category) { UpdateInterviewCounts(category, -1, 0, 0); }
    void AddCompleteInterview(const Category& category) { UpdateInterviewCounts(category, 0, 1, 0); }
    void RemoveCompleteInterview(const Category& category) { UpdateInterviewCounts(category, 0, -1, 0); }
    void AddIncompleteInterview(const Category& category) { UpdateInterviewCounts(category, 0, 0, 1); }
    void RemoveIncompleteInterview(const Category& category) { UpdateInterviewCounts(category, 0, 0, -1); }
    void UpdateInterviewCounts(const Category& category, int running, int completed, int incomplete);
    void UpdateInterviewCounts_Question(CQuotaQuestion* question, const Category& category, int running, int completed,
                                        int incomplete);
    /// These two give whether the line was counted. No codes, or the empty value, count it in any case.
    bool UpdateInterviewCounts_Response(CQuotaResponse* line, const Category& category,
                                        const std::vector<int32_t>& codes, int running, int completed, int incomplete);
    bool UpdateInterviewCounts_ResponseNumeric(CQuotaResponse* line, const Category& category, double value,
                                               int running, int completed, int incomplete);
    /// Whether the completed interviews reach every minimum, as of the last call with `recompute`.
    bool CheckCompleted(bool recompute);

    // Reached and full tests, against the maximum targets or the minimum ones.

    /// Whether any of the category's cells, or `all` of them, have reached their target. `tokens`, when given, is
    /// replaced by the cells that have. For the two over-quota flags see CQuotaConstants::AllowOverQuotaType.
    bool GetReached(bool maximum, bool firstOverQuota, bool secondOverQuota, bool all, const Category& category,
                    std::vector<int>* tokens) const;
    bool GetReached_Question(const CQuotaQuestion* question, bool maximum, bool firstOverQuota, bool secondOverQuota,
                             bool all, const Category& category, std::vector<int>* tokens) const;
    /// Tests the line under its own question, whatever `questionId` says.
    bool GetReached_Response(const CQuotaResponse* line, bool maximum, bool firstOverQuota, bool secondOverQuota,
                             bool all, int32_t questionId, const Category& category, std::vector<int>* tokens) const;
    bool IsReached(bool maximum, bool firstOverQuota, bool secondOverQuota, const Category& category) const;
    /// Whether the category selects lines and none of them has anything left to do. The two flags have no effect.
    bool IsQuotaFullFor(bool maximum, bool, bool, const Category& category,
                        const std::vector<int32_t>& targetIds) const;
    /// The most that a selected line lacks of its minimum, and the largest such minimum. A line of priority 0 counts
    /// as -3. When no line is selected, both give what the survey lacks.
    int32_t GetMaximumToDo(const Category& category, const std::vector<int32_t>& questionIds) const;
    int32_t GetCategoryMinimumTarget(const Category& category, const std::vector<int32_t>& questionIds) const;
    static bool IsClosedResponseForAnyCode(const CQuotaResponse* line, const std::vector<int32_t>& codes);

    // Selecting the lines on whose path every question in play is matched by the category.

    /// Appends. While that selects nothing, the questions of `relaxationOrder` are taken out of play one by one.
    void GetResponsesForCategory(const std::vector<int32_t>& relaxationOrder, const SelectionSet& selection,
                                 const Category& category, Lines& lines) const;
    void GetResponsesForSelectedCategory(const CQuotaQuestionSet& questions, const Category& category,
                                         const SelectionSet& selection, bool allMatched, Lines& lines) const;
    void GetResponsesForSelectedCategory(const CQuotaResponseSet& responses, int32_t questionId,
                                         const Category& category, const SelectionSet& selection, bool allMatched,
                                         Lines& lines, const Lines& path) const;
    /// Replaces `lines` with those that the category would select with one more answer.
    void GetResponsesForTargetResponseAndCategory(int32_t questionId, int32_t responseCode,
                                                  const std::vector<int32_t>& questionIds, const Category& category,
                                                  Lines& lines) const;

    // The to-do

    /// Orders the candidate answers to a question by how much the quota needs them, giving their positions from 1
    /// and their weights. Ties are broken, and a question outside the quota is shuffled, with Rand.
    ///
    /// `keepMet` keeps the candidates that are no longer needed; `useGap` weighs by the lag in percentage points
    /// instead of by interviews; `openLinesOnly` leaves out met lines of questions that are not answered yet.
    void DoQuotaToDo(int32_t questionId, const CDWordArray& candidates, const std::vector<int32_t>& questionIds,
                     const Category& category, bool keepMet, bool useGap, bool openLinesOnly,
                     std::vector<int>& positions, std::vector<double>& weights) const;
    /// Folds one line into the four values of a candidate.
    void FindMinMaxToDo(const CQuotaResponse* line, int candidate, std::vector<double>& minimumToDo,
                        std::vector<double>& minimumGap, std::vector<double>& maximumToDo,
                        std::vector<double>& maximumGap) const;

    // Line states

    /// Recalculates the nodes on the paths to the tokens, or with no tokens the whole tree. `withChildren` goes on
    /// down to the lines whose counts follow from theirs. The tokens of the nodes that changed are added to `changed`.
    void LineStateVerifyForTokens(const std::set<int>& tokens, std::set<int>& changed, bool withChildren);
    void LineStateVerifyForTokens(const std::set<int>& tokens, bool withChildren);
    /// The one bit of a state to show.
    static CQuotaConstants::QuotaLineState GetLineStateSummarized(int state, CQuotaConstants::QuotaAvailableType type,
                                                                  bool detailed);
    /// While this is on, no line state is calculated.
    bool IsUpdateStateLocked() const { return m_lineStatesLocked; }
    void SetUpdateStateLocked(bool locked) { m_lineStatesLocked = locked; }

    // Checks against the questionnaire

    /// Replaces `issues`; true when there are none.
    bool Verify(const CQuestionnaire& questionnaire, QuotaIssues& issues) const;
    /// These two give whether the node has issues. `codeUses` counts the lines of each response code.
    bool Verify_Question(const CQuotaQuestion* question, const CQuestionnaire& questionnaire,
                         QuotaIssues& issues) const;
    bool Verify_Response(const CQuotaResponse* line, const CQuestion& surveyQuestion, std::map<int32_t, int>& codeUses,
                         QuotaIssues& issues) const;
    /// Brings the tree's copies of questionnaire data up to date, adds lines for new responses, and appends what it
    /// cannot repair to the logs. The flags are only ever set; true when none of them is.
    bool VerifyInternal(const CQuestionnaire& questionnaire, bool& changed, bool& differs, bool& error,
                        CString& questionLog, CString& responseLog);
    /// True when it added no finding.
    bool IsQuestionnaireCompatible(const CQuestionnaire& questionnaire,
                                   CQuestionnaireCompatibilityCheckResultList& results) const;

    // Comparing

    /// Compares settings, codes and targets in order; not tokens, captions, ranges or allocations.
    static bool IsSameTree(const CQuota& left, const CQuota& right, bool, bool withCounts);
    static bool IsSameTree(const CQuotaQuestionSet& left, const CQuotaQuestionSet& right, bool withCounts);
    static bool IsSameTree(const CQuotaResponseSet& left, const CQuotaResponseSet& right, bool withCounts);
    /// Writes an XML report of what was added, deleted and modified; true when nothing was.
    static bool CompareTree(const CQuota& oldTree, const CQuota& newTree, CString& report);
    /// `added` says that the new side lies in an element that was added.
    static bool CompareTree_Questions(CMarkup& xml, const CQuotaQuestionSet& oldSet, const CQuotaQuestionSet& newSet,
                                      bool added);
    static bool CompareTree_Responses(CMarkup& xml, const CQuotaResponseSet& oldSet, const CQuotaResponseSet& newSet,
                                      bool added);
    static bool CompareTree_Allocations(CMarkup& xml, const QuotaAllocationMap& oldMap,
                                        const QuotaAllocationMap& newMap, bool added);

    // The archive

    /// Stores or loads. A client copy for an agent above 0 holds that face-to-face agent's targets. After a failure
    /// the quota keeps what was read so far.
    bool Serialize(CArchive& archive, SerializationType kind, int32_t agent);
    /// These two throw the archive's errors. Loading into a null `line` makes one, whose owner is the result.
    void Serialize_Question(CArchive& archive, int16_t version, SerializationType kind, CQuotaQuestion* question,
                            int32_t agent);
    std::unique_ptr<CQuotaResponse> Serialize_Response(CArchive& archive, int16_t version, SerializationType kind,
                                                       CQuotaResponse*& line, int32_t agent);
    /// A client copy in a zip archive. `blob` is written only on success.
    bool SerializeClient(CByteArray& blob) const;
    bool DeSerializeClient(const CByteArray& blob);

    // XML, JSON and texts

    /// Adds a "Quota" element: the agent's view when the agent has an allocation of that type, else the quota's.
    bool ToXML(CMarkup& xml, AllocationType type, int32_t agent) const;
    bool ToXML(CString& text, AllocationType type, int32_t agent) const;
    static bool ToXML_Question(const CQuotaQuestion* question, CMarkup& xml, AllocationType type, int32_t agent);
    static bool ToXML_Response(const CQuotaResponse* line, CMarkup& xml, AllocationType type, int32_t agent);
    /// Replaces the tree, with new tokens, from the next "Quota" element: at the current level with `atElement`, else
    /// among the children. What the editing operations refuse is left out. False, with nothing changed, without one.
    bool FromXML(CMarkup& xml, const CQuestionnaire* questionnaire, AllocationType& type, int32_t& agent,
                 bool atElement);
    bool FromXML(const CString& text, const CQuestionnaire* questionnaire, AllocationType& type, int32_t& agent);
    /// These two read the current element, or without `atElement` the current child.
    bool FromXML_Question(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire, bool atElement);
    bool FromXML_Response(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire, bool atElement);
    static CString GetXmlTargetTypeDescription(CQuotaConstants::QuotaTargetType type);

    void ToJson(CDataObject& json) const;

    /// Replaces the tree with one in the text form of earlier versions. Its values are percentages or counts, and
    /// the fifth part of a line is its completed count or else its face-to-face agents.
    void SetOldQuotaString(const CString& text, bool percentages, bool completedCounts);
    /// "Age (18 to 35), Gender (Man); ...": each line with those above it.
    CString GetDescriptionTokens(const std::vector<int>& tokens, const CQuestionnaire& questionnaire,
                                 int32_t languageId) const;

    // The record of changes. The editing operations and the settings keep it while tracking is on; changes of targets
    // are recorded by the host.

    bool IsTrackingChanges() const { return m_trackChanges; }
    void SetTrackChanges(bool track) { m_trackChanges = track; }
    void SetSettingsModified() { m_pending.settings = true; }
    /// Something was added or removed below the node.
    void SetStructureModified(int token);
    /// The targets of a line, or of the root, have changed.
    void AddModifiedToken(int token);
    bool IsTokenModified(int token) const { return m_pending.targets && m_modifiedTokens.contains(token); }
    void ResetModifiedStatus();
    /// The sections that GetUpdate would write now.
    UpdateType GetUpdateState() const;

    // Messages that keep another copy of the same tree in step. The caller releases `data` with free.

    /// The recorded changes. With none, the result is false and a message of 8 bytes is handed over all the same.
    /// A modified token that names no line fails the call, and nothing is handed over.
    bool GetUpdate(UpdateType& type, unsigned char*& data, uint32_t& length, bool reset);
    /// The whole tree. Update reads it when it has the header.
    bool GetUpdateTree(unsigned char*& data, uint32_t& length, bool client, bool header) const;
    /// Applies runtime data when `type` says so, else an update message, and appends the tokens concerned to
    /// `updatedTokens` when that is given. What was applied before a failure stays.
    bool Update(UpdateType type, const unsigned char* data, uint32_t length, std::vector<int>* updatedTokens);
    /// The counts of the chosen lines, and of the root when its token is among them.
    void GetRuntimeData(const std::vector<int>& tokens, CArchive& archive) const;
    bool SetRuntimeData(std::vector<int>* tokens, CArchive& archive);

protected:
    static void QuestionToJson(const CQuotaQuestion& question, CDataObject& json);
    static void ResponseToJson(const CQuotaResponse& line, CDataObject& json);

private:
    struct Settings {
        bool includeRunning = true;
        bool singleTarget = false;
        CQuotaConstants::InterviewQuotaType interviewQuotaType = CQuotaConstants::InterviewQuotaType::EveryPage;
        bool showInClient = false;
        bool saveRunningCounts = false;
        CQuotaConstants::AllowOverQuotaType defaultAllowOverQuota = CQuotaConstants::AllowOverQuotaType::Never;
    };

    /// The kinds of change that were recorded and not reset since.
    struct PendingChanges {
        bool targets = false;
        bool structure = false;
        bool settings = false;
    };

    struct GroupPlan;
    struct LineStateScope;

    void CopyValuesOf(const CQuota& other);
    void NoteSettingsChange();
    void NoteStructureChange(int token);

    const std::vector<int32_t>& QuestionIds() const;
    void CacheSubtree(CQuotaQuestion& question) const;
    void CacheSubtree(CQuotaResponse& line) const;
    /// To be called as soon as nodes are deleted.
    void ResetCaches();
    /// The line itself, or the one above a question. Null at the first level.
    CQuotaResponse* FindLineAtOrAbove(int token) const;
    /// What the percentages of the lines directly under a node are taken of.
    int PercentageBaseUnder(int token) const;

    bool IsQuestionOnPath(int32_t code, int token) const;
    void AppendNoAnswerLines(CQuotaQuestion& question, std::set<int>& tokens);
    /// 0 when AddResponse would take the line, else its error.
    int CheckNewLine(int parentToken, const CQuotaResponse& line) const;

    GroupPlan PlanGroup(const CQuotaQuestion& question, const std::vector<int>& tokens) const;
    int AddNamedGroup(int parentToken, const CString& name, const QuotaTarget& minimum, const QuotaTarget& maximum);
    int AddPlannedGroup(const GroupPlan& plan, const CString& name, std::set<int>& memberTokens);
    int Relocate(const CQuotaResponse& line, int destination);
    int MoveResponse(int token, int destination);
    int MoveResponseToChildGroupQuota(int memberToken, int groupToken);
    int MoveResponseToParentGroupQuota(int memberToken, int destination);
    void UpdateGroupTargets(int destination, int memberToken);

    /// The lowest lines under a node whose targets are not both counts; true when there is one.
    static bool ListChildTokens(const CQuotaQuestion* question, std::set<int>& tokens);
    static bool ListChildTokens(const CQuotaResponse* line, std::set<int>& tokens);
    std::set<int> TokensToVisit(const std::set<int>& tokens, bool withChildren) const;
    void LineStateVerifyAndCalculate_Root();
    void LineStateVerifyAndCalculate_Question(CQuotaQuestion& question, const std::set<int>& toVisit,
                                              std::set<int>& changed, const LineStateScope& above,
                                              bool parentBlocked) const;
    void LineStateVerifyAndCalculate_Response(CQuotaResponse& line, const std::set<int>& toVisit,
                                              std::set<int>& changed, const LineStateScope& scope,
                                              bool parentBlocked) const;
    static void LineStateSetChildrenBlocked(CQuotaResponseSet& lines, std::set<int>& changed);
    static void LineStateSetChildrenBlocked(CQuotaResponse& line, std::set<int>& changed);

    void ReadRootAttributes(const CMarkup& xml, AllocationType& type, int32_t& agent);
    void ReadQuestionElements(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire);
    void ReadLineElements(int parentToken, CMarkup& xml, const CQuestionnaire* questionnaire);

    void TransferSettings(CArchive& archive);
    void WriteStructureSection(CArchive& archive);
    void ReadStructureSection(CArchive& archive, std::vector<int>& updatedTokens);
    void TransferTargetBlock(CArchive& archive, int token);
    void TransferRootBlock(CArchive& archive);
    static void ReadRuntimeCounts(CArchive& archive, CQuotaCell& cell);

    int m_lastResponseToken = 0;
    int m_lastQuestionToken = -1;
    int m_revision = 0;
    Settings m_settings;
    bool m_completed = false;

    bool m_trackChanges = false;
    PendingChanges m_pending;
    /// The node below which all the pending structural changes lie.
    int m_structureToken = CQuotaConstants::kNoToken;
    std::set<int> m_modifiedTokens;

    bool m_lineStatesLocked = false;
    bool m_derivationLocked = false;

    mutable std::optional<std::vector<int32_t>> m_questionIds;
    mutable std::unordered_map<int, CQuotaQuestion*> m_questionCache;
    mutable std::unordered_map<int, CQuotaResponse*> m_responseCache;

    friend class QuotaArchive;
};

}  // namespace velto
