#include "app/Forms.h"

#include "about/About.h"
#include "highscores/HiScore.h"
#include "mainwindow/InitSettings.h"
#include "mainwindow/Mess.h"
#include "mainwindow/newMain.h"
#include "minigame/HiddenForm.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {

// A window never painted (one started minimised) holds up the others no longer than this.
constexpr int FirstPaintLimit = 2000;

// Ends the loop once the window's first paint has gone to the screen.
class TFirstPaint : public QObject {
public:
    TFirstPaint(QWidget& window, QEventLoop& loop) : FLoop(loop) { window.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(&FLoop, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop& FLoop;
};

// The main window is on the screen before the other windows are made; input
// waits in the queue meanwhile.
void ShowAndPaint(QWidget& window)
{
    QEventLoop loop;
    const TFirstPaint paint(window, loop);
    window.show();
    QTimer::singleShot(FirstPaintLimit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ConnectMainWindow(const TForms& forms)
{
    TForm4* main = forms.Form4.get();
    TForm2* about = forms.Form2.get();
    TForm3* highScores = forms.Form3.get();
    TNote* note = forms.Note.get();
    main->SetSkinChooser(about);
    QObject::connect(main, &TForm4::SkinInUseHandedOver, about,
                     [about](const std::string& folder) { about->FCurrentSkin = folder; });
    QObject::connect(main, &TForm4::AboutBoxWanted, about, &TForm2::ShowBox);
    QObject::connect(main, &TForm4::HighScoresWanted, highScores, &TForm3::OpenTables);
    QObject::connect(main, &TForm4::GameEnded, highScores, &TForm3::CheckHighScore);
    QObject::connect(main, &TForm4::NoteWanted, note, [note](const Bitmap& picture) {
        note->SetPicture(picture);
        note->ShowNote();
    });
}

void ConnectAboutBox(const TForms& forms)
{
    THiddenForm* hidden = forms.HiddenForm.get();
    QObject::connect(forms.Form2.get(), &TForm2::HiddenCodeTyped, hidden, [hidden] { hidden->setVisible(true); });
}

}

TForms::TForms() = default;
TForms::TForms(TForms&&) noexcept = default;
TForms::~TForms() = default;

TForms CreateForms(const TServices& services, const TGameFolders& folders, const std::vector<std::string>& arguments,
                   TFirstSkinRead firstSkin)
{
    TForms forms;
    forms.Form4 = std::make_unique<TForm4>(services, folders, std::move(firstSkin));
    ShowAndPaint(*forms.Form4);
    // A first start writes the desktop files; the window need not wait for them.
    InitSettings(folders);
    // The main window is the parent of the others, so that on a desktop they
    // stay above it; each is still a window of its own.
    QWidget* main = forms.Form4.get();
    forms.Form2 = std::make_unique<TForm2>(services, folders, main);
    forms.Form3 = std::make_unique<TForm3>(services, folders.GameFolder, arguments, main);
    forms.Note = std::make_unique<TNote>(main);
    forms.HiddenForm = std::make_unique<THiddenForm>(services, main);
    ConnectMainWindow(forms);
    ConnectAboutBox(forms);
    return forms;
}
