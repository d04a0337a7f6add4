-- The last line of a wrk run, for bench-server.sh to read:
-- "NAME requests=N seconds=S p50_ms=X p99_ms=Y non2xx=N errors=N", then the
-- counts given, as KEY=N in the order given.
return function(name, summary, latency, counts)
    local errors = summary.errors
    local line = string.format("%s requests=%d seconds=%.3f p50_ms=%.3f p99_ms=%.3f non2xx=%d errors=%d", name,
        summary.requests, summary.duration / 1e6, latency:percentile(50) / 1e3, latency:percentile(99) / 1e3,
        errors.status, errors.connect + errors.read + errors.write + errors.timeout)
    for _, count in ipairs(counts or {}) do
        line = line .. string.format(" %s=%d", count[1], count[2])
    end
    io.write(line, "\n")
end
