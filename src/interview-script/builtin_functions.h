#pragma once

#include "platform/string.h"

// The built-in functions and methods that have a file of their own.

namespace velto {

class CMasqueCall;

/// The index of the question with that shortcut. Without one it is -1, and the interview's debugger is told.
int FindQuestionOrReport(const CMasqueCall& call, const CString& shortcut, const CString& argument);

// position_functions.cpp

/// "CurrentItem" and "CurrentItemOrder".
void RunCurrentItem(CMasqueCall& call);
void RunOrderOf(CMasqueCall& call);
void RunInterviewTime(CMasqueCall& call);

// quota_functions.cpp

/// The functions that take a category in the old notation, "Q1:2;Q2:*".
void RunQuotaFunction(CMasqueCall& call);
/// "AvailableQuota" and its kin, as methods of a question.
void RunQuotaMethod(CMasqueCall& call);

// url_signing.cpp

void RunSignUrl(CMasqueCall& call);

}  // namespace velto
