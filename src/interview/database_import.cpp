// Answers that come from a database.

#include "interview/masque_saisie.h"
#include "model/question.h"

namespace velto {

bool CMasqueSaisie::DoODBCImport(int position)
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || question->GetTypeImportation() != ImportType::Database || !m_execQuery)
        return true;
    return ImportFromDatabase(position, *question);
}

}  // namespace velto
