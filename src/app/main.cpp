#include "app/Forms.h"
#include "platform/AnsiText.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"
#include "platform/RasterDrawing.h"
#include "platform/Services.h"
#include "rules/Exception.h"

#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Skins and table files live beside the program: its folder is the current directory.
void EnterProgramFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        std::filesystem::current_path(program.parent_path(), error);
    if (error)
        ReportError("cannot enter the program's folder: " + error.message());
}

// The arguments after the program's name, as the program's texts.
std::vector<std::string> ProgramArguments()
{
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(ToAnsi(argument));
    return arguments;
}

}

int main(int argc, char** argv)
{
    EnterProgramFolder();
    KeepToRasterDrawing();
    QApplication application(argc, argv);
    try {
        Application::SetTitle("Blokkari");
        const TForms forms = CreateForms(SystemServices(), ProgramArguments());
        Application::Run();
    } catch (const Exception& error) {
        Application::ShowException(SystemServices(), error);
    }
    return 0;
}
