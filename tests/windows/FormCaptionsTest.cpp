#include "about/About.h"
#include "highscores/HiScore.h"
#include "minigame/HiddenForm.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TFormCase {
    const char* Name;
    std::function<std::unique_ptr<QWidget>(const TServices&)> Make;
    int Captions; // labels and buttons with a caption
};

// The width a caption needs: its longest line, plus a tool button's margins.
int CaptionWidth(const QWidget& control, const QString& caption)
{
    int width = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        width = std::max(width, control.fontMetrics().horizontalAdvance(line.trimmed()));
    return qobject_cast<const QToolButton*>(&control) != nullptr ? width + 4 : width;
}

// The height a word-wrapped caption needs at the control's width.
int WrappedHeight(const QWidget& control, const QString& caption)
{
    return control.fontMetrics().boundingRect(QRect(0, 0, control.width(), 10000), Qt::TextWordWrap, caption).height();
}

class FormCaptions : public testing::TestWithParam<TFormCase> {
protected:
    TempCurrentFolder Folder;
    TTestServices Services;
};

// Each form is laid out for its face's widths: the substitute must keep them.
// The main window's and the note's labels have no caption of their own.
TEST_P(FormCaptions, EveryLabelAndButtonCaptionFitsItsControlInTheSubstitutedFace)
{
    const std::unique_ptr<QWidget> form = GetParam().Make(Services);
    int captions = 0;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QString caption = label != nullptr ? label->text() : button != nullptr ? button->text() : QString();
        if (caption.trimmed().isEmpty())
            continue;
        ++captions;
        const std::string name = control->objectName().toStdString() + " \"" + caption.toStdString() + "\"";
        if (label != nullptr && label->wordWrap())
            EXPECT_LE(WrappedHeight(*control, caption), control->height()) << name;
        else
            EXPECT_LE(CaptionWidth(*control, caption), control->width()) << name;
    }
    EXPECT_EQ(captions, GetParam().Captions);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormCaptions,
    testing::Values(
        TFormCase{"About", [](const TServices& services) { return std::make_unique<TForm2>(services, TGameFolders{}); }, 9},
        TFormCase{"HiScore",
                  [](const TServices& services) {
                      return std::make_unique<TForm3>(services, std::filesystem::current_path(),
                                                      std::vector<std::string>{});
                  },
                  11},
        TFormCase{"HiddenForm", [](const TServices& services) { return std::make_unique<THiddenForm>(services); }, 2}),
    [](const testing::TestParamInfo<TFormCase>& info) { return std::string(info.param.Name); });

// An X server of the test's own, on the first free display.
class TXServer {
public:
    TXServer()
    {
        FServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("800x600x24")});
        while (FServer.waitForReadyRead(10000) && !FServer.canReadLine())
            ;
        FDisplay = QStringLiteral(":") + QString::fromLatin1(FServer.readLine().trimmed());
    }
    ~TXServer()
    {
        FServer.terminate();
        FServer.waitForFinished();
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    // Empty when the server did not start.
    QString Display() const { return FDisplay == QStringLiteral(":") ? QString() : FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
};

// What blokkari_window_titles tells: each window's name on the X server.
std::map<std::string, std::string> WindowSystemNames(const QString& display)
{
    QProcess windows;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    windows.setProcessEnvironment(environment);
    windows.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windows.start(QStringLiteral(BLOKKARI_WINDOW_TITLES), {});
    if (!windows.waitForFinished(60000))
        windows.kill();
    std::map<std::string, std::string> names;
    for (const QByteArray& line : windows.readAllStandardOutput().split('\n'))
        if (const qsizetype equals = line.indexOf('='); equals > 0)
            names[line.left(equals).toStdString()] = line.mid(equals + 1).toStdString();
    return names;
}

// Each window's caption reaches the window system as the form gives it, with
// nothing of the application's appended; the main window and the message
// boxes bear the application's title.
TEST(WindowCaptions, TheWindowSystemGetsEachFormsOwnCaption)
{
    const TempCurrentFolder folder;
    TSkinFolder("default")
        .Picture("bg.bmp", Solid(60, 40, Qt::darkBlue))
        .Picture("squares.bmp", Solid(21, 7, Qt::red))
        .Description("[squares]\nSQUARES=3\n");
    const TXServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(WindowSystemNames(server.Display()), (std::map<std::string, std::string>{
                                                       {"TForm4", "Blokkari"},
                                                       {"TForm2", "About Blokkari"},
                                                       {"TForm3", "Highscores"},
                                                       {"TNote", "Note!"},
                                                       {"THiddenForm", "HiddenForm"},
                                                       {"message box", "Blokkari"},
                                                   }));
}

}
