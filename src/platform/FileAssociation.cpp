#include "platform/FileAssociation.h"

#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

namespace FileAssociation {

namespace {

const QString MimeType = QStringLiteral("application/blokkari");

QByteArray MimePackage()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"application/blokkari\">\n"
                             "    <comment>Blokkari Data</comment>\n"
                             "    <icon name=\"application-blokkari\"/>\n"
                             "    <glob pattern=\"*.bkx\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n");
}

// Action identifiers allow letters, digits and "-" only, hence not "Upload_Highscores".
QByteArray DesktopEntry(const QString& programPath)
{
    const QString program = ExecArgument(programPath);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Blokkari\n"
                          "Exec=%1\n"
                          "Icon=blokkari\n"
                          "Terminal=false\n"
                          "Categories=Game;LogicGame;\n"
                          "MimeType=%2;\n"
                          "Actions=Upload-Highscores;\n"
                          "\n"
                          "[Desktop Action Upload-Highscores]\n"
                          "Name=Upload Highscores\n"
                          "Exec=%1 UL %f\n")
        .arg(program, MimeType)
        .toUtf8();
}

// The first problem met; the later ones follow from it.
class TProblem {
public:
    void Note(const QString& reason)
    {
        if (!FReason)
            FReason = reason;
    }
    void Report() const
    {
        if (FReason)
            ReportError(FReason->toStdString());
    }

private:
    std::optional<QString> FReason;
};

// Writes the file only when its content differs; true when it was rewritten.
bool WriteIfDifferent(const QString& path, const QByteArray& content, TProblem& problem)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return false;
    current.close();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem.Note(QStringLiteral("cannot create the folder %1").arg(folder));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        problem.Note(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

std::optional<QByteArray> CompiledIn(const QString& resource, TProblem& problem)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        problem.Note(QStringLiteral("cannot read the icon %1").arg(resource));
        return std::nullopt;
    }
    return file.readAll();
}

bool WriteIcon(const QString& resource, const QString& path, TProblem& problem)
{
    const auto icon = CompiledIn(resource, problem);
    return icon && WriteIfDifferent(path, *icon, problem);
}

// A tool that hangs must not hold up the start of the game.
constexpr int ToolTimeLimitMs = 30000;

// Where the tool is not installed the desktop simply finds the files later.
void RunTool(const QString& name, const QString& folder, TProblem& problem)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return;
    QProcess process;
    process.start(tool, {folder});
    const bool finished = process.waitForFinished(ToolTimeLimitMs);
    if (!finished && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        problem.Note(QStringLiteral("%1 %2 did not finish within %3 seconds")
                         .arg(name, folder)
                         .arg(ToolTimeLimitMs / 1000));
    } else if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        problem.Note(QStringLiteral("%1 %2 failed: %3")
                         .arg(name, folder, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    }
}

}

QString ProgramPath()
{
    return QCoreApplication::applicationFilePath();
}

// Quoted as a whole, with the characters the Exec rules reserve inside quotes
// escaped, "%" doubled so it is no field code, then escaped once more as a
// string value of the entry file.
QString ExecArgument(const QString& programPath)
{
    QString quoted;
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\n', QStringLiteral("\\n"));
    quoted.replace(u'\t', QStringLiteral("\\t"));
    quoted.replace(u'\r', QStringLiteral("\\r"));
    return quoted;
}

bool Write(const QString& programPath)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString icons = data + QStringLiteral("/icons/hicolor/256x256/");
    TProblem problem;
    bool changed = WriteIfDifferent(data + QStringLiteral("/mime/packages/blokkari.xml"), MimePackage(), problem);
    changed |= WriteIfDifferent(data + QStringLiteral("/applications/blokkari.desktop"), DesktopEntry(programPath),
                                problem);
    changed |= WriteIcon(QStringLiteral(":/icons/blokkari.png"), icons + QStringLiteral("apps/blokkari.png"), problem);
    changed |= WriteIcon(QStringLiteral(":/icons/blokkari-table.png"),
                         icons + QStringLiteral("mimetypes/application-blokkari.png"), problem);
    if (changed) {
        RunTool(QStringLiteral("update-mime-database"), data + QStringLiteral("/mime"), problem);
        RunTool(QStringLiteral("update-desktop-database"), data + QStringLiteral("/applications"), problem);
    }
    problem.Report();
    return changed;
}

}
