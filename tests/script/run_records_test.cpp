#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "script/global_values.h"
#include "support/script_checks.h"

namespace {

/// Which allocation of this thread fails, counted from 1 on; 0 lets all of them succeed.
thread_local int t_failingAllocation = 0;

void* Allocate(std::size_t size) noexcept
{
    if (t_failingAllocation > 0 && --t_failingAllocation == 0)
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Replaces the global allocation functions of this test program, so that a case can make any one of them fail.
void* operator new(std::size_t size)
{
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept
{
    std::free(block);
}

namespace velto {
namespace {

void MustCompile(const CString& text, CPrecompiledScript& script)
{
    int error = 0;
    int start = 0;
    int length = 0;
    ASSERT_TRUE(CPlainLanguage().Compile(text, script, false, error, start, length)) << error;
}

TEST(ScriptRunRecords, PointEverySlotAtItsOwnValueAfterAnAllocationThatFailed)
{
    CPrecompiledScript small;
    CPrecompiledScript large;
    MustCompile(u"1 + 2", small);
    MustCompile(u"Dim x = 1\nDim y = 2\n(x + y) * (x - y) + (x * 3) Mod 7 + y / 2", large);
    ASSERT_LT(small.GetTokens().size(), large.GetTokens().size());

    // The record grows for the large script; each of its allocations fails in turn until none is left to fail.
    bool failed = true;
    for (int failing = 1; failed; ++failing) {
        CPrecompiledScript::CGlobalValues values;
        values.Allocate(small);
        t_failingAllocation = failing;
        try {
            values.Allocate(large);
            failed = false;
        } catch (const std::bad_alloc&) {
        }
        t_failingAllocation = 0;

        for (const CPrecompiledScript* script : {&small, &large, &small}) {
            values.Allocate(*script);
            ASSERT_EQ(values.slots.size(), script->GetTokens().size()) << failing;
            ASSERT_GE(values.links.size(), values.slots.size()) << failing;
            for (size_t index = 0; index < values.slots.size(); ++index)
                ASSERT_EQ(values.slots[index], &values.values[index]) << failing << " at " << index;
        }
    }
}

TEST(ScriptRunRecords, AValueOfTheRunBeforeComesBackWithoutTheOriginsOfItsText)
{
    CPrecompiledScript script;
    MustCompile(u"1 + 2", script);
    CTokenRunValue author;
    author.SetValue(CString(u"plain"));
    // Short texts keep their buffers, long ones do not.
    for (const int length : {1, 5, 200}) {
        SCOPED_TRACE(length);
        CPrecompiledScript::CGlobalValues values;
        values.Allocate(script);
        for (CTokenRunValue& value : values.values)
            value.SetOutsideText(std::u16string(static_cast<size_t>(length), u'x'));
        values.Allocate(script);
        for (CTokenRunValue& value : values.values) {
            EXPECT_EQ(value.GetRunType(), ValueType::Unset);
            EXPECT_TRUE(value.GetTextOrigins().empty());
            // A copy takes the origins of its source only when there are some.
            value.Copy(author);
            EXPECT_EQ(value.GetRunStringValue(), u"plain");
            EXPECT_TRUE(value.GetTextOrigins().empty());
        }
    }
}

}  // namespace
}  // namespace velto
