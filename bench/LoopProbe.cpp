/*
 * Runs a nested event loop in which a zero-interval timer records the gaps between its firings and
 * ends the loop.
 */
#include "LoopProbe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

double LongestBlock(const std::function<void()>& start, const std::function<bool()>& done)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    bool started = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        // Done may already hold before start has run, so it counts only afterwards; the gap is
        // recorded first.
        if (started && done())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        started = true;
        start();
    });
    clock.start();
    probe.start(0);
    loop.exec();
    return static_cast<double>(longest) / 1e6;
}
