// Working on a part of a survey: copying it out, and merging it or a single question back.

#include "questionnaire/list_helpers.h"
#include "questionnaire/question_helpers.h"

namespace velto {
namespace {

/// The selected questions, those behind their semi-open responses, and the loops around them all.
std::set<int> WithDependencies(const CQuestionnaire& questionnaire, const CDWordArray& indexes)
{
    // The set drops duplicates and keeps the indexes in questionnaire order, so that
    // CreateWorkingSubQuestionnaire copies a loop before its content.
    std::set<int> selected;
    for (const uint32_t index : indexes) {
        CQuestion& question = *questionnaire.GetAdrQuestion(static_cast<int>(index));
        selected.insert(static_cast<int>(index));
        if (!question.EstAModalite())
            continue;
        ForEachResponse(question, [&](const CModalite& response) {
            const int32_t id = response.GetSemiOpenQuestionID();
            // An id of 0 means no semi-open question, and an id that is not found is passed over.
            if (int semiOpen = 0; id != 0 && questionnaire.FindQuestionById(id, semiOpen))
                selected.insert(semiOpen);
        });
    }

    // Collected apart, so that the set does not grow while it is walked. The semi-open questions
    // are already in it, so their loops are found too.
    std::vector<int> loops;
    for (const int index : selected)
        questionnaire.IsQuestionInLoop(index, loops);
    selected.insert(loops.begin(), loops.end());
    return selected;
}

/// One level below the nearest ancestor that has been copied.
int16_t IndentInCopy(const CQuestionnaire& questionnaire, int index, const CQuestionnaire& copy)
{
    // Chapters are not added with the selection, so levels may be missing. If a loop copied at
    // indent 1 holds an unselected chapter at 2, a question at 3 inside it gets 2. Without a
    // copied ancestor the result is 1.
    while ((index = questionnaire.GetParentQuestion(index)) != -1) {
        if (const CQuestion* ancestor = nullptr;
            copy.FindQuestionById(questionnaire.GetQuestion(index).GetCodeQuestion(), ancestor))
            return static_cast<int16_t>(ancestor->GetIndent() + 1);
    }
    return 1;
}

/// Tables are numbered from 1, with 0 for none, and indexed from 0.
void AddResponseTablesOf(const CQuestion& question, std::set<uint32_t>& indexes)
{
    const auto add = [&](int number) {
        if (number >= 1)
            indexes.insert(static_cast<uint32_t>(number - 1));
    };
    // A table loop gives its reference table alone, another loop both tables, and a question its
    // own.
    if (!question.Is(LoopType::Table))
        add(question.GetNroTableReponse());
    if (question.IsLoop())
        add(question.GetNroTableReponseReference());
}

/// A source that is not imported leaves the settings alone.
void TakeImportSettings(const CQuestion& source, CQuestion& question)
{
    if (source.GetTypeImportation() == ImportType::None)
        return;
    question.SetTypeImportation(source.GetTypeImportation());
    question.SetChaineImportation(source.GetChaineImportation());
    question.SetBaseImportation(source.GetBaseImportation());
    question.SetClosedImportationType(source.GetClosedImportationType());
    question.SetInvisibleWhenImported(source.IsInvisibleWhenImported());
}

// Leaves placing the question to the caller: UpdateSubSurvey sets the indent and position of
// merged questions afterwards.
void TakeDesign(const CQuestion& source, CQuestion& question, CQuestionnaire& questionnaire)
{
    question.UpdateQuestion(source, &questionnaire);
    TakeImportSettings(source, question);
}

}  // namespace

void CQuestionnaire::CreateWorkingSubQuestionnaire(const CDWordArray& questionIndexes, CQuestionnaire& target,
                                                   CDWordArray& responseTables, bool /*unused*/) const
{
    // A linked question finds the responses that it has to take along through its resolved source.
    PrepareLinks();
    target.CopyInternalVersionInformation(*this);
    target.CopyLanguageInformation(*this);
    target.CopyScenarioInformation(*this);

    std::set<uint32_t> tables;
    // Maps a response code to the id of the copied question that holds it, and is carried from one
    // question to the next.
    std::map<int32_t, int32_t> responseOwners;
    for (const int index : WithDependencies(*this, questionIndexes)) {
        const CQuestion& original = GetQuestion(index);
        auto copy = std::make_unique<CQuestion>(original);
        copy->SetQuestionnaire(&target);
        copy->SetIndent(IndentInCopy(*this, index, target));
        // This has to run before the copy is added: it looks in the target for earlier owners, and
        // the copy is moved away afterwards.
        EnsureModalitiesAreImported(copy.get(), original, target, responseOwners);
        target.AddQuestion(std::move(copy));
        AddResponseTablesOf(original, tables);
    }
    // Replaces whatever the caller's array held, with the table indexes in ascending order and
    // without duplicates.
    responseTables.assign(tables.begin(), tables.end());
    target.PrepareSurveyForCollection(false);
}

// Makes a copied question independent of a source that was left behind. If B and C are both linked
// to A and A is not selected, B takes A's responses as its own and loses its link, and C is then
// linked to B.
void CQuestionnaire::EnsureModalitiesAreImported(CQuestion* copy, const CQuestion& original, CQuestionnaire& target,
                                                 std::map<int32_t, int32_t>& owners) const
{
    const int32_t copyId = copy->GetCodeQuestion();
    // The copy's own responses are entered first and replace an earlier owner of the same code.
    ForEachResponse(*copy, [&](const CModalite& response) { owners[response.GetCode()] = copyId; });
    if (copy->GetTypeLiaison() == LinkType::None)
        return;

    std::vector<const CModalite*> responses;
    original.GetAdrModalities(responses, true);
    int position = 0;
    int latestOwner = -1;
    for (const CModalite* response : responses) {
        // An existing owner stays as it is; a code without one becomes this copy's.
        const auto [owner, wasUnowned] = owners.try_emplace(response->GetCode(), copyId);
        // Responses taken over go in front of the copy's own, in the order of the original list.
        if (wasUnowned)
            copy->InsertModalite(position++, std::make_unique<CModalite>(*response));
        else if (int index = 0; owner->second != copyId && target.FindQuestionById(owner->second, index))
            latestOwner = std::max(latestOwner, index);
    }
    // Without an earlier owner, all responses are now in the copy itself. Otherwise the link goes
    // to the owner that stands last in the target.
    if (latestOwner == -1)
        copy->SetTypeLiaison(LinkType::None);
    else
        copy->SetCodeQuestionSource(target.GetQuestion(latestOwner).GetCodeQuestion());
}

bool CQuestionnaire::UpdateSubSurvey(const CQuestionnaire& source, int32_t rootId)
{
    int sourceRoot = -1;
    CQuestion* root = nullptr;
    // A root id of 0 merges the whole survey. Any other must exist on both sides, and nothing has
    // been changed when this fails.
    if (rootId != 0 && (!source.FindQuestionById(rootId, sourceRoot) || !FindQuestionById(rootId, root)))
        return false;
    if (&source == this)
        return true;
    int indentOffset = 0;
    if (root) {
        TakeDesign(source.GetQuestion(sourceRoot), *root, *this);
        // With the root at indent 1 in the source and 3 here, the offset is 2, and a source
        // question at 2 is placed at 4.
        indentOffset = root->GetIndent() - source.GetQuestion(sourceRoot).GetIndent();
    }

    CDWordArray sourceIndexes;
    source.TrouverSousQuestions(sourceIndexes, sourceRoot, false);
    // All are looked up first: a new question's id may well be the id of a later question of the source.
    std::vector<const CQuestion*> counterparts;
    // One entry for each source question, in the same order; it stays null where this survey has
    // no question with that id.
    for (const uint32_t index : sourceIndexes)
        FindQuestionById(At(source.m_questions, index)->GetCodeQuestion(), counterparts.emplace_back());

    // Questions added with their own ids may have left the highest id behind, and a new one must not repeat theirs.
    int32_t highestPresent = 0;
    for (const auto& question : m_questions)
        RaiseTo(highestPresent, question->GetCodeQuestion());

    // Owns the questions between removal and insertion, which keeps the remaining counterpart
    // pointers valid while the list is rearranged.
    OwnedList<CQuestion> merged;
    for (const CQuestion* counterpart : counterparts) {
        // The root has to stay in place, as the insertion point is worked out from it. Without a
        // root, the comparison also sends a null counterpart to the branch for new questions.
        if (int index = 0; counterpart != root && FindQuestionByAdr(counterpart, index)) {
            merged.push_back(RemoveQuestion(index));
        } else {
            RaiseTo(m_highestIds.question, highestPresent);
            merged.push_back(std::make_unique<CQuestion>());
            merged.back()->SetQuestionnaire(this);
            merged.back()->SetCodeQuestion(NextId(m_highestIds.question));
        }
    }

    // Worked out after the removals, which may have shifted the root. Questions unknown to the
    // source are kept and end up behind the merged ones.
    int position = root ? IndexOfQuestion(*this, *root) + 1 : 0;
    // Advances together with the merged list, which relies on the source's sub-questions following
    // its root without a gap. Without a root it starts at -1, so the first question read is 0.
    int sourceIndex = sourceRoot;
    for (std::unique_ptr<CQuestion>& question : merged) {
        const CQuestion& original = source.GetQuestion(++sourceIndex);
        TakeDesign(original, *question, *this);
        question->SetIndent(static_cast<int16_t>(original.GetIndent() + indentOffset));
        InsertQuestion(position++, std::move(question));
    }
    return true;
}

// Finds the counterpart by id and takes over its responses, maximum and import settings, which is
// less than UpdateSubSurvey takes. Position and indent are not touched here.
bool CQuestionnaire::UpdateQuestion(const CQuestion& source, CQuestion*& updated)
{
    if (!FindQuestionById(source.GetCodeQuestion(), updated))
        return false;
    updated->UpdateModalities(source, this);
    updated->SetNbMaxReponse(source.GetNbMaxReponse());
    TakeImportSettings(source, *updated);
    return true;
}

}  // namespace velto
