#include "mainwindow/newMain.h"

#include "mainwindow/InitSettings.h"
#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "platform/Services.h"
#include "rules/Exception.h"
#include "ui_newMain.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <ctime>

TForm4::TForm4(const TServices& services, const TGameFolders& folders, QWidget* parent)
    : TForm4(services, folders, TFirstSkinRead(folders, StartingSkin(folders)), parent)
{
}

TForm4::TForm4(const TServices& services, const TGameFolders& folders, TFirstSkinRead firstSkin, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), FServices(services), FFolders(folders),
      FUi(std::make_unique<Ui::TForm4>()),
      FCanvas(this, [this] { RedrawWindow(); }), FClock(services), FGame(*this, FCanvas, FClock, *services.Random)
{
    FUi->setupUi(this);
    Score = FUi->Score;
    Level = FUi->Level;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // A borderless main window shows the application's title, as the taskbar did.
    if (!QApplication::applicationDisplayName().isEmpty())
        setWindowTitle(QApplication::applicationDisplayName());
    setFixedSize(536, 348);

    LoadFirstSkin(firstSkin);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // From here on the fields come from the clock's seed, as they always did.
    FServices.Random->Seed(static_cast<unsigned>(std::time(nullptr)));
    FGame.StartFirstGame();
    MoveOldHighScoreFiles(FFolders.GameFolder);
}

TForm4::~TForm4() = default;

// One bad download must not end the game for good: a selected skin that fails
// is shown, and the default skin is loaded and stored in its place.
void TForm4::LoadFirstSkin(TFirstSkinRead& firstSkin)
{
    try {
        if (std::optional<TSkinLoad> load = firstSkin.Take())
            TakeOverSkin(std::move(*load));
    } catch (const Exception& error) {
        if (firstSkin.Folder() == "default")
            throw;
        FServices.ShowMessage(error.Message());
        LoadSkin("default", true);
    }
}

void TForm4::FormPaint()
{
    // The whole window is drawn anew, over the cursor's frame too.
    FCanvas.EraseFrame();
    DrawSkinPictures();
    Board().InvalidateAll();
    Board().Draw(FCanvas);
    FCanvas.Flush();
    FCursorShown = false;
}

// Where Qt has no picture of the window (a new scale, a grab, under a
// label), what it shows is drawn again, changing nothing.
void TForm4::RedrawWindow()
{
    DrawSkinPictures();
    Board().Redraw(FCanvas);
}

void TForm4::DrawSkinPictures()
{
    if (FSkin.FBackground)
        FCanvas.DrawBitmap(0, 0, *FSkin.FBackground);
    for (const auto& picture : FSkin.FExtraImages)
        if (picture)
            picture->Draw(FCanvas, 0);
    for (const TSkinButton* button : {&FSkin.FAboutButton, &FSkin.FMinimizeButton, &FSkin.FCloseButton,
                                      &FSkin.FHighScoreButton, &FSkin.FNewGameButton})
        button->Draw(FCanvas, 0);
    DrawNumberLabel(Score);
    DrawNumberLabel(Level);
}

// With digit pictures the skin draws the label's caption itself, left-aligned
// from the label's corner, over the background of the label's rectangle.
void TForm4::DrawNumberLabel(const QLabel* label)
{
    if (!FSkin.FDigitImages)
        return;
    const TRect place = PlacedRect(label->x(), label->y(), label->width(), label->height());
    FCanvas.CopyRect(place, *FSkin.FBackground, place);
    const std::string caption = ToAnsi(label->text());
    const std::int64_t digitWidth = FSkin.FDigitImages->Width();
    for (std::size_t i = 0; i < caption.size(); ++i)
        FCanvas.DrawImage(*FSkin.FDigitImages, caption[i] - '0',
                          AddCoordinates(place.Left, digitWidth * static_cast<std::int64_t>(i)), place.Top);
    FCanvas.Flush();
}

void TForm4::paintEvent(QPaintEvent* event)
{
    FCanvas.PaintEvent(event);
}

void TForm4::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FCanvas.SetSize(width(), height());
}

void TForm4::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormPaint();
    ShowCursor();
}

void MoveOldHighScoreFiles(const std::filesystem::path& gameFolder)
{
    const std::optional<TFolder> folder = TFolder::Open(gameFolder);
    for (int colourCount = 3; folder && colourCount <= 10; ++colourCount) {
        const std::string stem = "hi" + std::to_string(colourCount);
        const std::optional<std::string> old = folder->Find(stem + ".dat");
        // A failed move is ignored: the old file simply stays.
        if (old && folder->OpenFile(*old, UINTMAX_MAX) && !folder->Find(stem + ".bkx"))
            folder->Move(*old, stem + ".bkx");
    }
}
