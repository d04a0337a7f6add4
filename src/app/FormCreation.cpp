#include "app/Forms.h"

#include "about/About.h"
#include "highscores/HiScore.h"
#include "mainwindow/InitSettings.h"
#include "mainwindow/Mess.h"
#include "mainwindow/newMain.h"
#include "minigame/HiddenForm.h"
#include "platform/Services.h"
#include "rules/TMiniGame.h"
#include "rules/Upload.h"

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

// The main window is on the screen before anything else is read; input waits
// in the queue meanwhile.
void ShowAndPaint(QWidget& window)
{
    QEventLoop loop;
    const TFirstPaint paint(window, loop);
    window.show();
    QTimer::singleShot(FirstPaintLimit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ConnectMainWindow(TForms& forms)
{
    TForm4* main = &forms.Form4();
    QObject::connect(main, &TForm4::SkinInUseHandedOver, main,
                     [&forms](const std::string& folder) { forms.Form2().FCurrentSkin = folder; });
    QObject::connect(main, &TForm4::AboutBoxWanted, main, [&forms] { forms.Form2().ShowBox(); });
    QObject::connect(main, &TForm4::HighScoresWanted, main,
                     [&forms](int colourCount) { forms.Form3().OpenTables(colourCount); });
    QObject::connect(main, &TForm4::GameEnded, main,
                     [&forms](const TGameResult& result, int level, int colourCount) {
                         forms.Form3().CheckHighScore(result, level, colourCount);
                     });
    QObject::connect(main, &TForm4::NoteWanted, main, [&forms](const Bitmap& picture) {
        forms.Note().SetPicture(picture);
        forms.Note().ShowNote();
    });
}

}

TForms::TForms(const TServices& services, const TGameFolders& folders, std::vector<std::string> arguments,
               TFirstSkinRead firstSkin)
    : FServices(services), FFolders(folders), FArguments(std::move(arguments)),
      FForm4(std::make_unique<TForm4>(services, folders, std::move(firstSkin)))
{
    ShowAndPaint(*FForm4);
    // A first start writes the desktop files; the window need not wait for them.
    InitSettings(folders);
    FIdentity = TPlayerIdentity::Read();
    FMiniField.emplace(TMiniGame::FirstField(*services.Random));
    if (UploadRequest(FArguments))
        Form3();
}

TForms::~TForms() = default;

// The main window is the parent of the others, so that on a desktop they stay
// above it; each is still a window of its own.

TForm2& TForms::Form2()
{
    if (!FForm2) {
        FForm2 = std::make_unique<TForm2>(FServices, FFolders, FForm4.get());
        FForm4->SetSkinChooser(FForm2.get());
        QObject::connect(FForm2.get(), &TForm2::HiddenCodeTyped, FForm2.get(),
                         [this] { HiddenForm().setVisible(true); });
    }
    return *FForm2;
}

TForm3& TForms::Form3()
{
    if (!FForm3)
        FForm3 = std::make_unique<TForm3>(FServices, FFolders.GameFolder, FArguments, *FIdentity, FForm4.get());
    return *FForm3;
}

TNote& TForms::Note()
{
    if (!FNote)
        FNote = std::make_unique<TNote>(FForm4.get());
    return *FNote;
}

THiddenForm& TForms::HiddenForm()
{
    if (!FHiddenForm)
        FHiddenForm = std::make_unique<THiddenForm>(FServices, *FMiniField, FForm4.get());
    return *FHiddenForm;
}

std::unique_ptr<TForms> CreateForms(const TServices& services, const TGameFolders& folders,
                                    const std::vector<std::string>& arguments, TFirstSkinRead firstSkin)
{
    auto forms = std::make_unique<TForms>(services, folders, arguments, std::move(firstSkin));
    ConnectMainWindow(*forms);
    return forms;
}
