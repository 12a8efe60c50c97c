#pragma once

namespace velto {

class CQuestion;
class CQuestionnaire;

/// Makes one copy of a questionnaire follow another, matching their objects by id.
class CUpdateQuestionnaire {
public:
    CUpdateQuestionnaire() = delete;

    /// The target keeps its objects: those that both documents have are overwritten in place, those that the source
    /// lacks are flagged deleted, and new ones are copied. Only languages are removed. The target must not be in use by
    /// interviews, and has to be prepared again with a reset. Always true.
    static bool Update(const CQuestionnaire* source, CQuestionnaire* target);

protected:
    static void RemoveLanguages(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddLanguages(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveResources(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddResources(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveQuestionClasses(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddQuestionClasses(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveTags(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddTags(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveQuestions(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveModalities(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddQuestionsAndModalities(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveRoutings(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddRoutings(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveDOMElements(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddDOMElements(const CQuestionnaire* source, CQuestionnaire* target);
    static void RemoveVersions(const CQuestionnaire* source, CQuestionnaire* target);
    static void AddVersions(const CQuestionnaire* source, CQuestionnaire* target);

    /// Where the source's item at `index` goes in the target; -1 when the target lacks the item that it has to follow.
    static int GetQuestionInsertionPosition(const CQuestionnaire& source, const CQuestionnaire& target, int index);
    static int GetModalityInsertionPosition(const CQuestion& source, const CQuestion& target, int index);
    /// These three pass over what is deleted, and give -1 for none.
    static int GetPreviousSiblingOrParentModality(const CQuestion& question, int index);
    static int GetNextSiblingOrNextUncleModality(const CQuestion& question, int index);
    static int GetPreviousRouting(const CQuestionnaire& questionnaire, int index);

private:
    static void AddModalities(const CQuestion& source, CQuestion& target);
};

}  // namespace velto
