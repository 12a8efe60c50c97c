#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/objet.h"
#include "platform/collections.h"
#include "screens/generation_settings.h"

namespace velto {

class CEcran;
class CMarkup;
class CMasqueSaisie;
class CQuestionnaire;

/// The classic screens that were generated for one kind of display, with the settings that they were generated from.
/// The questionnaire owns the screens; a group lists their indexes. A position outside that list throws
/// CInvalidArgException. A group always has settings: null stands for the default ones.
class CScreenGroup : public CObjet {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    CScreenGroup();
    CScreenGroup(CQuestionnaire* questionnaire, std::unique_ptr<CGenerationSettings> settings);
    /// The copy has the same questionnaire.
    CScreenGroup(const CScreenGroup& source);
    /// CopyProperties.
    CScreenGroup& operator=(const CScreenGroup& source);
    /// Copies everything but the questionnaire.
    void CopyProperties(const CScreenGroup& source);
    void CopyGenerationSettings(const CGenerationSettings& source) { Settings().CopySettings(source); }
    uint32_t CalculateMemoryUsage(bool countedByContainer) const;

    void SetQuestionnaire(CQuestionnaire* questionnaire);
    const CGenerationSettings& GetSettings() const { return Settings(); }
    CGenerationSettings* GetAdrSettings() { return m_settings.get(); }
    void SetSettings(std::unique_ptr<CGenerationSettings> settings);
    int32_t GetGroupID() const { return Settings().GetID(); }
    /// Takes the questionnaire's next settings id.
    void CreateID();
    CString GetName() const { return Settings().GetTemplateName(); }
    void SetName(const CString& name) { Settings().SetTemplateName(name); }
    bool IsDeleted() const { return m_deleted; }
    /// Flags the settings too.
    void SetDeleted(bool deleted);

    // A position counts the screens of this group, an index those of the questionnaire.
    size_t GetScreensCount() const { return m_screens.size(); }
    int GetScreenIndex(size_t position) const { return At(m_screens, position); }
    const CEcran& GetEcran(size_t position) const;
    CEcran* GetAdrEcran(size_t position);
    /// Gives the position of the new screen.
    size_t AddScreen(int index);
    /// A miss leaves the position at the number of screens.
    bool FindScreenIndex(int index, size_t& position) const;
    /// The screens stay in the questionnaire.
    void RemoveScreenReferences();

    // These three only set or clear the deleted flag of screens.
    void DeleteScreen(int index);
    void DeleteScreens(bool deleteThem);
    void UndeleteScreens();

    /// The first screen, deleted or not, that is meant for the question. A miss leaves the position at the number of
    /// screens.
    bool IsScreenForQuestion(int32_t questionId, size_t& position, const CQuestionnaire& questionnaire) const;
    bool IsScreenForQuestion(int32_t questionId, CEcran* unused, const CQuestionnaire& questionnaire) const;
    /// The index of the first screen that is meant for the question and is not deleted; -1 when there is none.
    /// Safe on any thread, and as quick for any number of screens: it knows their elements as they were at the first
    /// call since ForgetQuestionsOfScreens, which preparing the questionnaire calls.
    int FindScreenForQuestion(int32_t questionId) const;
    void ForgetQuestionsOfScreens() const { m_questionsKnown = false; }

    /// Whether the group's script, resolution and browser fit the interview. A script that fails does not.
    bool IsGroupActive(CMasqueSaisie& interview) const;
    /// The script text that decides it; empty for a group that is always active.
    CString GetActivityCondition() const;

    using CObjet::Serialize;
    /// Loading appends to the screens.
    void Serialize(CArchiveVersion& archive) override;
    void Serialize(CArchiveVersion& /*archive*/, const CString& /*resourceFolder*/) {}
    /// Adds a "ScreenGroup" element, with the screens inside it, after the current one.
    void Export(CMarkup& xml, const CQuestionnaire& questionnaire) const;
    /// Adds the next "ScreenGroup" child and its screens to the questionnaire; false when there is none, or when a
    /// screen cannot be read, which leaves what is wrong in `error`.
    static bool ImportScreenGroup(CMarkup& xml, CQuestionnaire* questionnaire, CString& error);

private:
    CGenerationSettings& Settings() const { return *m_settings; }
    CQuestionnaire& Questionnaire() const;
    void LearnQuestionsOfScreens() const;

    std::vector<int> m_screens;
    std::unique_ptr<CGenerationSettings> m_settings;
    CQuestionnaire* m_questionnaire = nullptr;
    bool m_deleted = false;

    /// The indexes of the screens that are meant for each question id, in the order of the group.
    mutable std::unordered_map<int32_t, std::vector<int>> m_screensByQuestion;
    mutable std::atomic<bool> m_questionsKnown = false;
    mutable std::mutex m_questionsLock;
};

}  // namespace velto
