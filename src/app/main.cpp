#include "app/CheckSkinCommand.h"
#include "app/CommandLine.h"
#include "app/Forms.h"
#include "mainwindow/InitSettings.h"
#include "platform/AnsiText.h"
#include "platform/Application.h"
#include "platform/DisplayScale.h"
#include "platform/RasterDrawing.h"
#include "platform/Services.h"
#include "platform/StartupWarmUp.h"
#include "platform/TableLock.h"
#include "rules/Exception.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The arguments after the program's name, as the program's texts.
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(ToAnsi(QString::fromLocal8Bit(argv[i])));
    return arguments;
}

}

// The game's folders are found once and handed to the windows; the current
// directory plays no part.
int main(int argc, char** argv)
{
    KeepOneHeap();
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    if (arguments.size() == 2 && arguments[0] == "--check-skin")
        return CheckSkinCommand(argv[2], argc, argv);
    const TGameFolders folders = FindGameFolders(ProgramFile(), DataHome());
    if (const std::optional<std::string> answer = CommandLineAnswer(arguments, folders)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    MakeGameFolders(folders);
    // The environment is settled before any thread starts: setenv is no
    // company for a getenv running beside it.
    UseWholeScaleFactors();
    KeepToRasterDrawing();
    PutStartupNoticeLast();
    TFirstSkinRead firstSkin(folders, StartingSkin(folders));
    TStartupWarmUp warmUp;
    QApplication application(argc, argv);
    try {
        Application::SetTitle("Blokkari");
        // Before the font database is filled on a thread, which must not meet
        // the substitution table half written.
        Application::SubstituteFormFont();
        const TDisplayWarmUp displayWarmUp(warmUp);
        const std::unique_ptr<TForms> forms = CreateForms(SystemServices(), folders, arguments, std::move(firstSkin));
        Application::Run();
        FinishPendingSaves();
    } catch (const Exception& error) {
        Application::ShowException(SystemServices(), error);
    } catch (const std::exception& error) {
        // Not the program's own, but still shown rather than aborting.
        SystemServices().ShowMessage(error.what());
    }
    return 0;
}
