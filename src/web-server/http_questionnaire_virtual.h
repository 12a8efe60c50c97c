#pragma once

#include "platform/string.h"
#include "questionnaire/questionnaire.h"

namespace velto {

class CHttpMasqueServerVirtual;

/// A questionnaire that a host serves. The host prepares it for collection, and keeps it alive while any interview or
/// holder refers to it. An asynchronous web-service call finds it again by its GetSurveyName.
class CHttpQuestionnaireVirtual : public CQuestionnaire {
public:
    explicit CHttpQuestionnaireVirtual(CHttpMasqueServerVirtual* server) : m_server(server) {}
    CHttpQuestionnaireVirtual& operator=(const CHttpQuestionnaireVirtual&) = default;

    CHttpMasqueServerVirtual* GetServer() const { return m_server; }

    /// The "Survey" value of the interviews' forms and URLs, which ParseSurveyId must accept. It is written unescaped.
    virtual CString GetSurveyUrlValue() const = 0;
    /// The host's use count. It counts up when it fills a holder, and the holder counts down.
    virtual void IncrementCounter() const {}
    virtual void DecrementCounter() const {}
    virtual bool IsOnLine() const { return true; }

private:
    CHttpMasqueServerVirtual* m_server;
};

/// One use of a questionnaire that the host has counted; it ends with the holder.
class CLockedHttpQuestionnairePtr {
public:
    CLockedHttpQuestionnairePtr() = default;
    CLockedHttpQuestionnairePtr(const CLockedHttpQuestionnairePtr&) = delete;
    CLockedHttpQuestionnairePtr& operator=(const CLockedHttpQuestionnairePtr&) = delete;
    virtual ~CLockedHttpQuestionnairePtr() { SetQuestionnaire(nullptr); }

    /// Ends the use of the questionnaire held before.
    void SetQuestionnaire(const CHttpQuestionnaireVirtual* questionnaire)
    {
        if (m_questionnaire)
            m_questionnaire->DecrementCounter();
        m_questionnaire = questionnaire;
    }

    bool IsValid() const { return m_questionnaire != nullptr; }
    const CHttpQuestionnaireVirtual* Get() const { return m_questionnaire; }
    const CHttpQuestionnaireVirtual* operator->() const { return m_questionnaire; }
    const CHttpQuestionnaireVirtual& operator*() const { return *m_questionnaire; }

private:
    const CHttpQuestionnaireVirtual* m_questionnaire = nullptr;
};

}  // namespace velto
