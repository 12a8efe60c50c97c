/*
 * Puts a routing and its condition tree into archive form and reads them back, largely with the
 * same calls for both directions, so the order of calls fixes the format. CFiltre stores its
 * condition flat, as a type and two texts, and the archive's version decides which later fields
 * follow. The nodes of a tree have a recursive form of their own, in which ReadNode makes the node
 * and the node's Serialize reads the rest.
 */
#include <optional>

#include "foundation/archive_version.h"
#include "foundation/static_tools.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"

namespace velto {

void CFiltre::Serialize(CArchiveVersion& archive)
{
    const bool loading = archive.IsLoading();
    const auto* parent = dynamic_cast<const CQuestionnaire*>(archive.GetParentObject());
    if (loading && parent)
        m_questionnaire = parent;
    // The condition calls below need a questionnaire in any case. The archive's parent comes
    // first, then the one already known, and an empty one is made only when both are missing.
    const CQuestionnaire* known = parent ? parent : m_questionnaire;
    std::optional<CQuestionnaire> empty;
    const CQuestionnaire& questionnaire = known ? *known : empty.emplace();

    ConditionType conditionType = ConditionType::Unset;
    CString conditionText;
    CString conditionValues;
    CString valueTrue;
    CString valueFalse;
    if (!loading) {
        GetStoredCondition(conditionType, conditionText, conditionValues, questionnaire);
        ToCommonString(valueTrue, valueFalse);
    }

    archive.Transfer(m_rule.id, m_rule.type, m_rule.startQuestionId, m_rule.targetQuestionId, conditionType,
                     conditionText);
    archive.TransferAs<int32_t>(m_rule.blocking);
    archive.Transfer(conditionValues, m_rule.ignoredResponses, valueTrue, valueFalse);

    if (loading) {
        SetCodeFiltre(m_rule.id);
        CString error;
        if (!SetStoredCondition(conditionType, conditionText, conditionValues, questionnaire, error))
            archive.ThrowDamaged(Formatted(u"the condition of the routing %ld cannot be read: %s", m_rule.id, error));
        if (m_rule.startQuestionId == kNoStartQuestion && conditionType == ConditionType::Unset)
            m_rule.storedType = ConditionType::Always;
        if (!FromCommonString(valueTrue, valueFalse, error))
            archive.ThrowDamaged(Formatted(u"the web service of the routing %ld cannot be read: %s", m_rule.id, error));
        // How routings behaved before these fields were stored.
        m_rule.whenSkipped = true;
        m_rule.order = 0;
        m_rule.onError = false;
    }

    // The values set above must come before these tests, since a field missing from an older file
    // keeps them: version 502 brings whenSkipped and order, while onError stays false. Storing
    // passes the same tests, so the version also decides what is written.
    const int32_t version = archive.GetVersion();
    archive.TransferAs<int32_t>(m_rule.before, m_rule.during, m_rule.after, m_rule.languageId, m_rule.deleted);
    if (version >= 408) {
        archive.TransferAs<int32_t>(m_rule.edits);
        archive.Transfer(m_rule.versions);
    }
    if (version >= 501) {
        archive.Transfer(m_rule.description);
        archive.TransferAs<int32_t>(m_rule.whenSkipped);
    }
    if (version >= 502)
        archive.Transfer(m_rule.order);
    if (version >= 504)
        archive.Transfer(m_rule.onError);
    if (version >= 604) {
        archive.Transfer(m_rule.name);
        CQuestion::SerializeMapLongString(archive, m_rule.messages);
    } else {
        SerializeMapLongString(archive);
    }
}

void CFiltre::SerializeMapLongString(CArchiveVersion& archive)
{
    if (archive.IsStoring()) {
        CQuestion::SerializeMapLongString(archive, m_rule.messages);
        return;
    }
    CaptionMap stored;
    CQuestion::SerializeMapLongString(archive, stored);
    // In these files the message that an e-mail routing took from its value text is the one that counts.
    if (m_rule.type != RoutingType::SendMail)
        stored.swap(m_rule.messages);
    // merge leaves the keys that are already there alone. If an e-mail routing holds A under 1 and
    // the file has B under 1 and C under 2, the result is A and C; for another type it is B and C.
    m_rule.messages.merge(stored);
}

std::unique_ptr<CConditionVirtual> CConditionVirtual::ReadNode(CArchiveVersion& archive)
{
    std::unique_ptr<CConditionVirtual> node;
    if (const auto type = archive.Read<ConditionType>(); type == ConditionType::Block) {
        node = std::make_unique<velto::CConditionBlock>(archive.Read<BlockLogicType>());
    } else {
        node = std::make_unique<CCondition>();
        node->AsLeaf()->SetConditionType(type);
    }
    // The type, and the logic of a block, are already consumed at this point. For a block,
    // Serialize calls ReadNode again for each child.
    node->Serialize(archive);
    return node;
}

void CCondition::Serialize(CArchiveVersion& archive)
{
    CString responseIds;
    // The type is written but not read here, because ReadNode needs it to choose the class. The
    // ids travel as text: 3 and 7 become 3;7.
    if (archive.IsStoring()) {
        CStaticTools::WriteTokensLong(responseIds, u';', m_responseIds);
        archive << m_type;
    }
    archive.Transfer(m_questionId, m_valueMin, m_valueMax, responseIds, m_script);
    if (archive.IsLoading())
        CStaticTools::ReadStringSeparatorVectorLong(responseIds, u';', m_responseIds);
}

void CConditionBlock::Serialize(CArchiveVersion& archive)
{
    const CArchive::NestingGuard nesting(archive);
    if (archive.IsStoring()) {
        archive << ConditionType::Block << m_logic << int32_t{CountOf(m_children)};
        for (const auto& child : m_children)
            child->Serialize(archive);
        return;
    }
    // The children are added to those already present, so the block should be empty, as ReadNode
    // makes it.
    for (size_t left = archive.CheckCount(archive.Read<int32_t>()); left > 0; --left)
        AddCondition(ReadNode(archive));
}

}  // namespace velto
