#pragma once

#include "platform/HttpClient.h"
#include "rules/HighScoreTables.h"
#include "rules/TGameResult.h"
#include "rules/TableStore.h"

#include <QWidget>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Ui {
class TForm3;
}
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QStyleOptionViewItem;
class QToolButton;
class Exception;
class HeaderControl;
class UrlLink;
struct TServices;

// What the high-score window shows of the player when it is built: the name,
// the e-mail address and the organisation from the settings store.
struct TPlayerIdentity {
    std::string Name;
    std::string Email;
    std::string Organisation;

    static TPlayerIdentity Read();
};

// The high-score window: the four tables of one colour count in one list, the
// entry panel for a qualifying game and the synchronisation panel.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // The tables are the files of the table folder. An upload start among the
    // arguments opens the window on its table with the synchronisation panel.
    // A parent window keeps it above itself. The player's identity is read
    // from the settings store now, unless it was read earlier and handed in.
    TForm3(const TServices& services, const std::filesystem::path& tableFolder,
           const std::vector<std::string>& arguments, QWidget* parent = nullptr);
    TForm3(const TServices& services, const std::filesystem::path& tableFolder,
           const std::vector<std::string>& arguments, const TPlayerIdentity& identity, QWidget* parent = nullptr);
    ~TForm3() override;

    // The game-over hand-off: shows the tables of the colour count and, when
    // the result beats a row of any table, opens the entry panel for it.
    void CheckHighScore(const TGameResult& result, int level, int colourCount);
    // Shows the window with the tables of the colour count, read anew, and focuses it.
    void OpenTables(int colourCount);
    // Reads the tables of the colour count from its file.
    void ReadTables(int colourCount);
    // Lists the tables just read with ReadTables for the colour count.
    void ShowTables(int colourCount);

    // Components, in the order the window shows them.
    QComboBox* ComboBox1;
    QLabel* Label1;
    QFrame* Panel1;
    HeaderControl* HeaderControl1;
    QListWidget* ListBox1;
    QFrame* Panel2;
    QLabel* Label4;
    QLineEdit* HiName;
    QLineEdit* HiEmail;
    QToolButton* SpeedButton5;
    QFrame* Panel3;
    QLineEdit* Edit1;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton2;
    UrlLink* ViewHighscore;
    QLabel* Label5;
    QToolButton* SpeedButton1;
    HttpClient HttpCli1;

    // Draws line index of the list in rect; selected lines in the selection colours.
    void ListBox1DrawItem(QPainter& canvas, int index, const QStyleOptionViewItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BindComponents();
    void InstallLineDrawer();
    void ConnectHandlers();
    void LimitTexts();
    void LoadIdentity(const TPlayerIdentity& identity);
    void PreviewKeys();
    void ExamineCommandLine(const std::vector<std::string>& arguments);

    bool Qualifies(std::span<const THighScoreEntry> table, int score) const;
    void AddRows(std::span<const THighScoreEntry> table);
    void EntrySaved(const THighScoreTables& saved, int colourCount, int pending);
    void SaveFailed(const Exception& error, int colourCount);
    void SaveEnded(int colourCount);
    void SendEntry(const std::string& url);

    void ComboBox1Change();
    void HeaderControl1SectionResize();
    void SaveClick();
    void Button1Click();
    void Button2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    bool FormKeyPress(const QKeyEvent& key);

    const TServices& FServices;
    const TTableStore FStore;
    std::unique_ptr<Ui::TForm3> FUi;
    // The one in-memory copy: the tables of whichever colour count was read last.
    THighScoreTables FTables{};
    TGameResult FPendingResult;
    int FPendingLevel = 0;
    int FPendingColourCount = 0;
    // Counts the results that opened the entry panel, so that a save ending
    // after another game has opened it leaves it open.
    int FPendingCount = 0;
};
