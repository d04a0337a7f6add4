#include "platform/AnimationClock.h"
#include "platform/InputHold.h"
#include "platform/Services.h"
#include "support/TestServices.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// A window that logs the input it receives, and its paints when asked to.
class TRecorder : public QWidget {
public:
    TRecorder(TLog& log, std::string name) : FLog(log), FName(std::move(name))
    {
        resize(100, 100);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    int LoopLevelOfLastKey = -1;
    bool LogPaints = false;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: Note("press"); break;
        case QEvent::MouseButtonRelease: Note("release"); break;
        case QEvent::KeyPress:
            Note("key " + static_cast<QKeyEvent*>(event)->text().toStdString());
            LoopLevelOfLastKey = QThread::currentThread()->loopLevel();
            if (OnKey)
                OnKey();
            break;
        case QEvent::WindowActivate: Note("activate"); break;
        case QEvent::Close: Note("close"); break;
        case QEvent::Paint:
            if (LogPaints)
                Note("paint");
            break;
        default: break;
        }
        return QWidget::event(event);
    }

public:
    std::function<void()> OnKey;

private:
    void Note(const std::string& what) { FLog.push_back(FName + " " + what); }
    TLog& FLog;
    std::string FName;
};

// An event as the window system delivers it.
void SendSpontaneous(QWidget& window, QEvent& event)
{
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(&window, &event);
}

void Activate(QWidget& window)
{
    QEvent activation(QEvent::WindowActivate);
    SendSpontaneous(window, activation);
}

// The window manager's close button: to the window, which closes its widget.
void RequestClose(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(window.windowHandle(), &close);
}

// One frame, then a pause of 16 ms, then what follows.
TAnimation OneFrame(TLog& log)
{
    TAnimation animation;
    animation.Add([&log] { log.push_back("frame"); }, 16);
    return animation;
}

class InputHold : public testing::Test {
protected:
    // What the window system still had to say about the new windows is said.
    InputHold()
    {
        Services.HoldTime = true;
        QCoreApplication::processEvents();
        log.clear();
    }

    TLog log;
    TTestServices Services;
    TAnimationClock clock{Services};
    TRecorder main{log, "main"};
    TRecorder other{log, "other"};
};

TEST_F(InputHold, AClickAKeyAnActivationAndACloseRequestWaitForTheAnimationAndItsContinuationInOrder)
{
    clock.Play(OneFrame(log), [this] { log.push_back("then"); });
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&other, Qt::Key_A);
    Activate(main);
    RequestClose(other);
    EXPECT_EQ(log, TLog{"frame"});
    // Press, release, key press and release, activation, close, and the
    // window system's own move to where the press was.
    EXPECT_EQ(TInputHold::Instance().Waiting(), 7u);
    Services.PassTime();
    EXPECT_EQ(log, (TLog{"frame", "then", "main press", "main release", "other key a", "main activate",
                         "other close"}));
    EXPECT_FALSE(other.isVisible()) << "the close request closed it";
}

TEST_F(InputHold, InputHandedOnThatStartsAnAnimationHoldsTheRestAgain)
{
    main.OnKey = [this] { clock.Play(OneFrame(log), [this] { log.push_back("then again"); }); };
    clock.Play(OneFrame(log), [this] { log.push_back("then"); });
    QTest::keyPress(&main, Qt::Key_A);
    QTest::keyPress(&other, Qt::Key_B);
    ASSERT_TRUE(Services.Tick());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (TLog{"frame", "then", "main key a", "frame"}));
    EXPECT_EQ(TInputHold::Instance().Waiting(), 1u);
    Services.PassTime();
    EXPECT_EQ(log, (TLog{"frame", "then", "main key a", "frame", "then again", "other key b"}));
}

TEST_F(InputHold, WhatTheProgramSendsItselfAndPaintsGoThrough)
{
    clock.Play(OneFrame(log), [this] { log.push_back("then"); });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(&main, &key);
    main.LogPaints = true;
    main.repaint();
    EXPECT_EQ(log, (TLog{"frame", "main key c", "main paint"}));
    Services.PassTime();
}

// A message box shown after an animation is answered while the game's
// windows wait; what they were sent comes after it.
TEST_F(InputHold, AModalBoxShownMeanwhileTakesItsOwnInput)
{
    QDialog box;
    clock.Play(OneFrame(log), [&] {
        QTimer::singleShot(0, [&] {
            QTest::keyClick(&main, Qt::Key_D);
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        log.push_back(box.exec() == QDialog::Rejected ? "box answered" : "box not answered");
    });
    Services.PassTime();
    EXPECT_EQ(log, (TLog{"frame", "box answered", "main key d"}));
}

// As inside the HTTP client's wait for an answer: the animation ends while a
// loop of the handler's own runs, and the input it held is handed on there.
TEST_F(InputHold, InputReleasedInsideANestedLoopIsHandedOnThere)
{
    TAnimationClock realClock(SystemServices());
    realClock.Play(OneFrame(log), [this] { log.push_back("then"); });
    QTest::keyClick(&main, Qt::Key_E);
    const int outer = QThread::currentThread()->loopLevel();
    QEventLoop wait;
    main.OnKey = [&wait] { QTimer::singleShot(0, &wait, &QEventLoop::quit); };
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(log, (TLog{"frame", "then", "main key e"}));
    EXPECT_EQ(main.LoopLevelOfLastKey, outer + 1);
}

}
