#include "highscores/HiScore.h"

#include "BuildSettings.h"
#include "highscores/Registry.h"
#include "highscores/ServerAddress.h"
#include "platform/AnsiText.h"
#include "platform/Services.h"
#include "rules/Exception.h"
#include "rules/Upload.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <array>

// The synchronisation panel: the overall table of the colour count shown goes
// to the server, one request per row; the tables and their file stay as they are.

void TForm3::SpeedButton3Click()
{
    const std::string organisation = ToAnsi(Edit1->text());
    WriteSetting("HiOrganisation", organisation);
    Panel3->hide();
    const std::string common = UploadCommonPart(ServerPrefix(), ToAnsi(ComboBox1->currentText()), organisation);
    // The rows as they stand now: the window stays live while they travel,
    // and another colour count chosen meanwhile must not mix in its rows.
    const auto rows = std::to_array(FTables.Total);
    for (const THighScoreEntry& row : rows)
        SendEntry(common + UploadEntryPart(row, BuildSettings::PlaceholderEmail));
}

void TForm3::SendEntry(const std::string& url)
{
    HttpCli1.URL = url;
    try {
        HttpCli1.Get();
    } catch (const Exception& error) {
        FServices.ShowMessage("Failed to update highscore.\nReason: " + error.Message());
    }
}

void TForm3::SpeedButton4Click()
{
    Panel3->hide();
    WriteSetting("HiOrganisation", ToAnsi(Edit1->text()));
}

// The upload start: the game's own table of the colour count the file name
// gives, with the panel open; nothing is sent before Transmit.
void TForm3::ExamineCommandLine(const std::vector<std::string>& arguments)
{
    const std::optional<int> colourCount = UploadRequest(arguments);
    if (!colourCount)
        return;
    Panel3->show();
    OpenTables(*colourCount);
}
