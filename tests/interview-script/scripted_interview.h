#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <vector>

#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "platform/numbers.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/script_checks.h"
#include "support/survey_builder.h"

namespace velto {

/// A survey under construction, and then one interview of it in which scripts run.
class ScriptedInterview : public testing::Test {
protected:
    struct Answer {
        CString entry;
        CString text;
    };

    void Start(const std::vector<Answer>& answers = {})
    {
        walk.emplace(survey.Prepare());
        for (const Answer& answer : answers)
            walk->Store(answer.entry, answer.text);
    }

    CMasqueSaisieErrorStoring& Interview() { return walk->Interview(); }

    /// Runs the rows at an entry: without a cache, then twice over one, which must make no difference.
    void ExpectAt(const CString& entry, const std::vector<ScriptValue>& rows, const CInternetPageState* page = nullptr)
    {
        CMasqueLanguageContext shared;
        for (CMasqueLanguageContext* cache : std::vector<CMasqueLanguageContext*>{nullptr, &shared, &shared}) {
            CMasqueLanguage dialect(Interview(), walk->Position(entry), 0, cache, page);
            ExpectValues(dialect, rows);
            if (HasFailure())
                break;
        }
    }

    void ExpectErrorsAt(const CString& entry, const std::vector<ScriptFailure>& rows)
    {
        CMasqueLanguage dialect(Interview(), walk->Position(entry), 0, nullptr, nullptr);
        ExpectErrors(dialect, rows);
    }

    SurveyBuilder survey;
    std::optional<InterviewWalker> walk;
};

}  // namespace velto
