#include "highscores/HiScore.h"

#include "highscores/HeaderControl.h"
#include "highscores/Registry.h"
#include "platform/AnsiText.h"
#include "platform/AnsiValidator.h"
#include "platform/Application.h"
#include "platform/DisplayScale.h"
#include "platform/Services.h"
#include "platform/SettingsKey.h"
#include "platform/TableLock.h"
#include "platform/UrlLink.h"
#include "rules/Data.h"
#include "rules/Exception.h"
#include "ui_HiScore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <string>

TPlayerIdentity TPlayerIdentity::Read()
{
    return {SettingsKey::Read("HiName"), SettingsKey::Read("HiEmail"), SettingsKey::Read("HiOrganisation")};
}

TForm3::TForm3(const TServices& services, const std::filesystem::path& tableFolder,
               const std::vector<std::string>& arguments, QWidget* parent)
    : TForm3(services, tableFolder, arguments, TPlayerIdentity::Read(), parent)
{
}

TForm3::TForm3(const TServices& services, const std::filesystem::path& tableFolder,
               const std::vector<std::string>& arguments, const TPlayerIdentity& identity, QWidget* parent)
    : QWidget(parent), FServices(services), FStore(tableFolder), FUi(std::make_unique<Ui::TForm3>())
{
    FUi->setupUi(this);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A small icon: the 256 x 256 one costs a millisecond and a quarter of a megabyte at start-up.
    setWindowIcon(ResourceIcon(QStringLiteral(":/icons/blokkari-32.png")));
    // The form's font is 11 pixels high, which a form resource cannot say.
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);
    BindComponents();
    InstallLineDrawer();
    ConnectHandlers();
    LimitTexts();
    PreviewKeys();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ExamineCommandLine(arguments);
    LoadIdentity(identity);
}

TForm3::~TForm3() = default;

void TForm3::BindComponents()
{
    ComboBox1 = FUi->ComboBox1;
    Label1 = FUi->Label1;
    Panel1 = FUi->Panel1;
    HeaderControl1 = FUi->HeaderControl1;
    ListBox1 = FUi->ListBox1;
    Panel2 = FUi->Panel2;
    Label4 = FUi->Label4;
    HiName = FUi->HiName;
    HiEmail = FUi->HiEmail;
    SpeedButton5 = FUi->SpeedButton5;
    SpeedButton5->setIcon(ResourceIcon(QStringLiteral(":/pictures/hiscore-save.png")));
    Panel3 = FUi->Panel3;
    Edit1 = FUi->Edit1;
    SpeedButton4 = FUi->SpeedButton4;
    SpeedButton3 = FUi->SpeedButton3;
    SpeedButton2 = FUi->SpeedButton2;
    SpeedButton2->setIcon(ResourceIcon(QStringLiteral(":/pictures/hiscore-sync.png")));
    ViewHighscore = FUi->ViewHighscore;
    ShowSharpPicture(ViewHighscore, QStringLiteral(":/pictures/hiscore-internet.png"));
    Label5 = FUi->Label5;
    SpeedButton1 = FUi->SpeedButton1;
    SpeedButton1->setIcon(ResourceIcon(QStringLiteral(":/pictures/hiscore-close.png")));
    ViewHighscore->SetServices(FServices);
}

void TForm3::ConnectHandlers()
{
    // activated, unlike currentIndexChanged, comes from the player alone, not from ShowTables.
    connect(ComboBox1, &QComboBox::activated, this, &TForm3::ComboBox1Change);
    connect(HeaderControl1, &QHeaderView::sectionResized, this, &TForm3::HeaderControl1SectionResize);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm3::SaveClick);
    // Return in the name or the e-mail address saves, as the Save button does.
    connect(HiName, &QLineEdit::returnPressed, this, &TForm3::SaveClick);
    connect(HiEmail, &QLineEdit::returnPressed, this, &TForm3::SaveClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm3::Button1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm3::Button2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm3::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm3::SpeedButton4Click);
}

// Key preview: the window sees every key before the control with the focus.
void TForm3::PreviewKeys()
{
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

// What the tables and the settings store hold is Windows-1252 text.
void TForm3::LimitTexts()
{
    auto* validator = new AnsiValidator(this);
    for (QLineEdit* edit : {HiName, HiEmail, Edit1})
        edit->setValidator(validator);
}

void TForm3::LoadIdentity(const TPlayerIdentity& identity)
{
    HiName->setText(FromAnsi(identity.Name));
    HiEmail->setText(FromAnsi(identity.Email));
    Edit1->setText(identity.Organisation.empty() ? QStringLiteral("Unknown") : FromAnsi(identity.Organisation));
}

bool TForm3::Qualifies(std::span<const THighScoreEntry> table, int score) const
{
    return EntrySlot(table, score) >= 0;
}

void TForm3::OpenTables(int colourCount)
{
    show();
    ReadTables(colourCount);
    ShowTables(colourCount);
    activateWindow();
}

void TForm3::ReadTables(int colourCount)
{
    FStore.Read(FTables, colourCount);
}

void TForm3::CheckHighScore(const TGameResult& result, int level, int colourCount)
{
    ReadTables(colourCount);
    ShowTables(colourCount);
    const THighScoreTables& tables = FTables;
    if (!Qualifies(tables.Total, result.Total) && !Qualifies(tables.Level1, result.Level1) &&
        !Qualifies(tables.Level2, result.Level2) && !Qualifies(tables.Level3, result.Level3))
        return;
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    Label4->setText(FromAnsi("Highscore achieved! Total: " + std::to_string(result.Total) + "\r\nLevel1: " +
                             std::to_string(result.Level1) + "    Level2: " + std::to_string(result.Level2) +
                             "    Level3: " + std::to_string(result.Level3)));
    Panel2->show();
    ++FPendingCount;
    FPendingResult = result;
    FPendingLevel = level;
    FPendingColourCount = colourCount;
}

void TForm3::ComboBox1Change()
{
    const int colourCount = ComboBox1->currentText().toInt();
    ReadTables(colourCount);
    ShowTables(colourCount);
}

void TForm3::HeaderControl1SectionResize()
{
    ListBox1->viewport()->update();
}

// The entry goes in with the name, address and time of the click. While
// another game saves the same tables, the window stays live and Save waits
// disabled, so that neither entry is lost.
void TForm3::SaveClick()
{
    // Return in the name or the address presses Save, also while it waits.
    if (!SpeedButton5->isEnabled())
        return;
    WriteSetting("HiName", ToAnsi(HiName->text()));
    WriteSetting("HiEmail", ToAnsi(HiEmail->text()));
    SpeedButton5->setEnabled(false);
    const int colourCount = FPendingColourCount;
    const int pending = FPendingCount;
    SaveEntryLocked(
        FStore,
        {FPendingResult, FPendingLevel, colourCount, ToAnsi(HiName->text()), ToAnsi(HiEmail->text()), FServices.Now()},
        *this, [this, colourCount, pending](const THighScoreTables& saved) { EntrySaved(saved, colourCount, pending); },
        [this, colourCount](const Exception& error) { SaveFailed(error, colourCount); });
}

void TForm3::EntrySaved(const THighScoreTables& saved, int colourCount, int pending)
{
    FTables = saved;
    SaveEnded(colourCount);
    if (pending == FPendingCount)
        Panel2->hide();
}

// A save that cannot be written is shown once and loses nothing: the panel
// stays open as typed, for another Save once the file can be written, and the
// tables shown are again those of the file.
void TForm3::SaveFailed(const Exception& error, int colourCount)
{
    Application::ShowException(FServices, error);
    ReadTables(colourCount);
    SaveEnded(colourCount);
}

void TForm3::SaveEnded(int colourCount)
{
    SpeedButton5->setEnabled(true);
    ShowTables(colourCount);
}

void TForm3::Button1Click()
{
    hide();
}

void TForm3::Button2Click()
{
    Panel3->show();
}

bool TForm3::FormKeyPress(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape)
        return false;
    hide();
    return true;
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyPress(*event))
        QWidget::keyPressEvent(event);
}
