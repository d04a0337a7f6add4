-- wrk: every request a valid upload of a new row, encoded as the game does
-- (EncodeUpload) with its check value (CheckValue). Row n of thread t is the
-- run's own: its name is the tag and t, its score n. Set by the environment:
--   UPLOAD_TAG      the run's name, in every row's name
--   UPLOAD_ROWS     rows each thread sends in turn, again and again (1: one row
--                   repeated); unset: every request a new row
--   UPLOAD_COLOURS  the colour count (5)
--   UPLOAD_CLOSE    1: "Connection: close", a new connection for every upload
--   UPLOAD_PORTS    ports on 127.0.0.1 to spread the threads over, in turn
--                   (unset: the address of the URL)
-- Ends with the line of report.lua named "uploads", with the answers counted:
-- stored, already (stored before), other.

package.path = debug.getinfo(1, "S").source:match("^@(.*/)") .. "?.lua;" .. package.path
local Report = require("report")

local tag = os.getenv("UPLOAD_TAG") or "bench"
local cycle = tonumber(os.getenv("UPLOAD_ROWS") or "")
local colours = tonumber(os.getenv("UPLOAD_COLOURS") or "5")
local headers = os.getenv("UPLOAD_CLOSE") == "1" and { Connection = "close" } or {}

local threads = {}

function setup(thread)
    local index = #threads
    threads[index + 1] = thread
    thread:set("id", index)
    local ports = {}
    for port in (os.getenv("UPLOAD_PORTS") or ""):gmatch("%d+") do
        ports[#ports + 1] = port
    end
    if #ports > 0 then
        thread.addr = wrk.lookup("127.0.0.1", ports[index % #ports + 1])[1]
    end
end

-- FNV-1a over 32-bit words (rules/CheckValue.cpp). The multiply by
-- 16777619 = 2^24 + 403 stays exact below 2^53; bit.tobit wraps it to 32 bits.
local function CheckValue(values)
    local hash = bit.tobit(2166136261)
    for _, value in ipairs(values) do
        hash = bit.bxor(hash, value)
        hash = bit.tobit(bit.lshift(hash, 24) + hash * 403)
    end
    return hash
end

-- Letters pass, every other byte becomes %XX (rules/Upload.cpp).
local function Encode(field)
    return (tostring(field):gsub("[^A-Za-z]", function(c)
        return string.format("%%%02X", c:byte())
    end))
end

local function Upload(n)
    local name = tag .. " " .. id
    local score, level = n, 1 + n % 20
    local year, month, day, hour, minute, second = 2024, 6, 15, 12, 30, 45
    local check = CheckValue({ score, level, #name, year, month, day, hour, minute, colours })
    local fields = { colours, "Bench" }
    for _, field in ipairs({ year, month, day, hour, minute, second, score, level, name, "bench@example.org", check }) do
        fields[#fields + 1] = Encode(field)
    end
    return wrk.format(nil, "/cgi-brenmoor/HighScore?" .. table.concat(fields, "?"), headers)
end

function init()
    sent, stored, already, other = 0, 0, 0, 0
end

function request()
    local n = cycle and sent % cycle or sent
    sent = sent + 1
    return Upload(n)
end

function response(_, _, body)
    if body == "Stored\n" then
        stored = stored + 1
    elseif body == "Already stored\n" then
        already = already + 1
    else
        other = other + 1
    end
end

function done(summary, latency)
    local counts = { { "stored", 0 }, { "already", 0 }, { "other", 0 } }
    for _, thread in ipairs(threads) do
        for _, count in ipairs(counts) do
            count[2] = count[2] + thread:get(count[1])
        end
    end
    Report("uploads", summary, latency, counts)
end
