#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/collections.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

class CDataObject;
class CMasqueModality;
class CMasqueSaisie;

/// Collects, in order, what the routings of one live-routing request change on the page that the browser shows.
/// An action for an entry is dropped unless the page shows that entry.
class CMasqueAjaxImpact {
public:
    enum class ActionType : int16_t {
        ShowQuestion = 0,
        HideQuestion = 1,
        SetValueNumeric = 2,
        SetValueClosed = 3,
        SetValueOpen = 4,
        SetValueDateTime = 5,
        Message = 6,
        ChangeQuestionsOrder = 7,
        ChangeResponsesOrder = 8,
        SetLanguage = 9,
        SetScenario = 10,
        SetScreenGroup = 11,
        SetNextConjointCard = 12,
        StartRecording = 13,
        StopRecording = 14,
        ExecuteSQLQuery = 15,
        StartProgram = 16,
        SendEmail = 17,
        StartPredictive = 18,
        LiveCaption = 19,
        CustomEvent = 20,
        IgnoreResponses = 21,
    };

    struct StructAction {
        ActionType type = ActionType::ShowQuestion;
        int entry = -1;
        /// The query failed.
        bool error = false;
        bool noAnswer = false;
        /// A message, open value, error text, caption or custom JSON text.
        CString text;
        double number = 0;
        /// A language, scenario or screen group.
        int numberValue = 0;
        COleDateTime dateTime;
        CString selector;
        /// Entry positions or response ids in their new order.
        std::vector<int> order;
        std::vector<int32_t> responseIds;
        bool blocking = false;
    };

    /// `shown` holds the entry positions of the page.
    explicit CMasqueAjaxImpact(const std::set<int>& shown) : m_shown(shown) {}

    const std::vector<StructAction>& GetActions() const { return m_actions; }

    void AddShowQuestion(int entry);
    void AddHideQuestion(int entry);
    /// The empty number stands for no answer.
    void AddSetValueNumeric(int entry, double value);
    void AddSetValueClosed(int entry, const std::vector<int32_t>& responseIds);
    void AddSetValueOpen(int entry, const CString& text);
    void AddSetValueDateTime(int entry, const COleDateTime& value);
    void AddSetValueDateTimeNR(int entry);
    void AddMessage(int entry, const CString& message, bool blocking);
    void AddChangeResponsesOrder(int entry, const std::vector<int>& responseIds);
    void AddCustomEvent(int entry, const CString& json);
    /// Keeps the shown entries of the order, whether their parent is shown or not.
    void AddChangeQuestionsOrder(int parent, const std::vector<int>& order);

    // These are always recorded.

    void AddIgnoreResponses(int entry, const std::vector<std::shared_ptr<CMasqueModality>>& responses);
    void AddLiveCaption(const CString& selector, const CString& caption);
    void AddSetLanguage(int languageId);
    void AddSetScenario(int versionId);
    void AddSetScreenGroup(int group);
    void AddSetNextConjointCard();
    void AddStartRecording();
    void AddStopRecording();
    /// An empty text reports success.
    void AddExecuteSQLQuery(const CString& error);
    void AddStartProgram();
    void AddSendEmail();
    void AddStartPredictive();

    /// The actions as JavaScript statements, which are appended, or as JSON.
    void CreateAjaxCalls(const CMasqueSaisie& interview, CStringArray& statements);
    CDataObject GetJsonObject(const CMasqueSaisie& interview);

protected:
    /// Drops the actions that a later one supersedes.
    void RemoveSuperfluousCalls();

private:
    StructAction& Add(ActionType type, int entry = -1);
    /// Null when the entry is not shown.
    StructAction* AddIfShown(ActionType type, int entry);

    std::set<int> m_shown;
    std::vector<StructAction> m_actions;
};

}  // namespace velto
