/*
 * Records service calls and runs timers by hand: After queues a callback and Tick runs the oldest.
 * Without HoldTime, After empties the queue itself before it returns.
 */
#include "support/TestServices.h"

#include "platform/InputHold.h"

#include <QCoreApplication>
#include <utility>

TTestServices::TTestServices()
{
    // A wait asked for while another ends is due after it, as on a timer.
    After = [this](int milliseconds, std::function<void()> then) {
        Pauses.push_back(milliseconds);
        FDue.push_back(std::move(then));
        if (!HoldTime && !FTicking)
            while (Tick()) {
            }
    };
    ShowMessage = [this](const std::string& text) { Messages.push_back(text); };
    OpenUrl = [this](const std::string& url) { OpenedUrls.push_back(url); };
    Now = [this] { return Time; };
    Random = &Source;
}

bool TTestServices::Tick()
{
    if (FDue.empty())
        return false;
    std::function<void()> then = std::move(FDue.front());
    FDue.pop_front();
    // While a callback runs, After only queues, so new waits run after this one and not inside it.
    const bool outer = std::exchange(FTicking, true);
    then();
    FTicking = outer;
    return true;
}

void TTestServices::PassTime()
{
    const bool held = std::exchange(HoldTime, false);
    // The limit keeps input that stays held from looping forever.
    for (int round = 0; round < 10000 && (!FDue.empty() || TInputHold::Instance().Holding()); ++round) {
        while (Tick()) {
        }
        QCoreApplication::processEvents();
    }
    HoldTime = held;
}
