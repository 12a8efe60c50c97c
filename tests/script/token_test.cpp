/*
 * Checks how keywords sharing a name are chained and tried one after another, and how tokens move
 * their stored places when a script shifts.
 */
#include "script/token.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

// Follows the chain of homonyms to its end, so the order in which they would be tried can be
// compared as a list.
std::vector<int> IdsOf(const CKeyword& first)
{
    std::vector<int> ids;
    for (const CKeyword* keyword = &first; keyword; keyword = keyword->GetHomonym())
        ids.push_back(keyword->GetFunctionID());
    return ids;
}

TEST(ScriptKeyword, KeepsSpecificHomonymsBeforeGenericOnesAndCopiesApart)
{
    // The head stays first though it is generic. A specific homonym goes after the earlier
    // specific ones and before the generic ones, so 4 lands between 2 and 3.
    CKeyword head(TokenType::Method, 1, ObjectType::Generic);
    head.AddHomonym({TokenType::Method, 2, ObjectType::Number});
    head.AddHomonym({TokenType::Method, 3, ObjectType::Generic});
    CKeyword copy;
    copy = head;
    head.AddHomonym({TokenType::Method, 4, ObjectType::String});
    head.AddHomonym({TokenType::Method, 5, ObjectType::Generic});
    EXPECT_EQ(IdsOf(head), (std::vector{1, 2, 4, 3, 5}));
    EXPECT_EQ(IdsOf(copy), (std::vector{1, 2, 3}));

    // Two steps move from 1 to 2 to 3; the third finds no further homonym and changes nothing.
    for (int step = 0; step < 3; ++step)
        copy.ApplyHomonym();
    EXPECT_EQ(IdsOf(copy), std::vector{3});
    copy.RevertToFirstHomonym(head);
    EXPECT_EQ(IdsOf(copy), IdsOf(head));
}

TEST(ScriptToken, ShiftsItsPlacesAndLeavesParametersOutOfCopies)
{
    CToken token;
    token.SetOrder(7);
    for (const int parameter : {3, 5, 9})
        token.AddParameter(parameter);
    // Places from 5 on move by 2 and smaller ones stay: 3, 5, 9 become 3, 7, 11.
    token.ShiftPosition(5, 2);
    EXPECT_EQ(token.GetOrder(), 9);
    EXPECT_EQ((std::vector{token.GetParameter(0), token.GetParameter(1), token.GetParameter(2)}),
              (std::vector{3, 7, 11}));
    EXPECT_THROW(token.GetParameter(3), CInvalidArgException);
    EXPECT_THROW(token.SetParameter(-1, 0), CInvalidArgException);

    CToken copy(token);
    EXPECT_EQ(copy.GetParameterCount(), 0);
    copy.CopyParameters(token);
    // Assigning an empty token must not clear the parameters copied before.
    copy = CToken();
    EXPECT_EQ(copy.GetParameterCount(), 3);
}

}  // namespace
}  // namespace velto
