-- The loops of the Condition, Arithmetic and Strings cases of velto-bench, written in Lua 5.4, to give their figures
-- a yardstick taken on the same processor in the same minutes:
--
--     taskset -c 3 lua5.4 bench/script_loops.lua
--     taskset -c 3 build/release/bin/velto-bench --benchmark_filter='Condition|Arithmetic|Strings'
--
-- Each line gives the time of one item (an evaluation or a loop pass), the best of a few rounds.

local passes = 10000

-- The routing condition "^1^ Has {5} And ^2^ >= 18 And ^3^ <> 1" over the answers {2, 5}, 42 and 2. The answers are
-- kept as an interview keeps them, a list of codes for the multiple choice and numbers for the others, and the
-- condition is a function of them, so that each evaluation reads the three answers afresh.
local answers = { { 2, 5 }, 42, 2 }

local function has(codes, code)
    for _, each in ipairs(codes) do
        if each == code then
            return true
        end
    end
    return false
end

local function condition(given)
    return has(given[1], 5) and given[2] >= 18 and given[3] ~= 1
end

local function conditions()
    local held = 0
    for _ = 1, passes do
        if condition(answers) then
            held = held + 1
        end
    end
    assert(held == passes, "the condition does not hold")
end

-- total = total + (i * 3) Mod 7
local function arithmetic()
    local total = 0
    for i = 1, passes do
        total = total + (i * 3) % 7
    end
    assert(total == 30004, "the sum is wrong")
end

-- text = "Question " + i + " of the survey"; total = total + InStr("survey", text)
local function strings()
    local total, text = 0, ""
    for i = 1, passes do
        text = "Question " .. i .. " of the survey"
        total = total + (string.find(text, "survey", 1, true) or 0)
    end
    assert(total > 0, "the search found nothing")
end

local function best_of(rounds, work)
    local best = math.huge
    for _ = 1, rounds do
        local repeats, started = 0, os.clock()
        repeat
            work()
            repeats = repeats + 1
        until os.clock() - started > 0.1
        best = math.min(best, (os.clock() - started) / (repeats * passes))
    end
    return best * 1e9
end

for _, case in ipairs({ { "Condition", conditions }, { "Arithmetic", arithmetic }, { "Strings", strings } }) do
    print(string.format("%-12s %8.1f ns", case[1], best_of(5, case[2])))
end
