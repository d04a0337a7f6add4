-- wrk: the URL at a steady rate, PAGE_RATE requests a second for each thread
-- (the environment). A thread's requests keep to a timetable of evenly spaced
-- slots; each connection waits for the next free one, so the rate holds while
-- the connections outnumber the requests under way. Ends with the line of
-- report.lua named "pages".

package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "?.lua;" .. package.path
local Report = require("report")
local ffi = require("ffi")

ffi.cdef([[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec* now);
]])
local CLOCK_MONOTONIC = 1
local clock = ffi.new("bench_timespec")

local function Milliseconds()
    ffi.C.clock_gettime(CLOCK_MONOTONIC, clock)
    return tonumber(clock.tv_sec) * 1e3 + tonumber(clock.tv_nsec) / 1e6
end

local interval = 1e3 / tonumber(os.getenv("PAGE_RATE") or "1000")

function init()
    slots = 0
end

function delay()
    start = start or Milliseconds()
    local slot = start + slots * interval
    slots = slots + 1
    return math.max(0, math.ceil(slot - Milliseconds()))
end

function done(summary, latency)
    Report("pages", summary, latency)
end
