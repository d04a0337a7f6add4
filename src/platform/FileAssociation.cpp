#include "platform/FileAssociation.h"

#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace FileAssociation {

namespace {

// The entry of the package's template for the program. Opening a table file is
// the upload start; started from the menu, without a file, %f drops out and the
// game starts plainly. Action identifiers allow letters, digits and "-" only,
// hence not "Upload_Highscores".
QByteArray DesktopEntry(const QByteArray& entryTemplate, const QString& programPath)
{
    return QString::fromUtf8(entryTemplate).replace(QStringLiteral("@EXEC@"), ExecArgument(programPath)).toUtf8();
}

// A string value of the entry file as it reads, its escapes undone.
QString StringValue(const QString& written)
{
    QString value;
    for (qsizetype i = 0; i < written.size(); ++i) {
        QChar c = written[i];
        if (c == u'\\' && i + 1 < written.size()) {
            c = written[++i];
            c = c == u's' ? u' ' : c == u'n' ? u'\n' : c == u't' ? u'\t' : c == u'r' ? u'\r' : c;
        }
        value += c;
    }
    return value;
}

// The first argument of an Exec command, unquoted: the program it runs.
std::optional<QString> ProgramOfCommand(const QString& command)
{
    if (!command.startsWith(u'"'))
        return command.section(u' ', 0, 0).replace(QStringLiteral("%%"), QStringLiteral("%"));
    QString program;
    for (qsizetype i = 1; i < command.size(); ++i) {
        if (command[i] == u'"')
            return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
        if (command[i] == u'\\' && i + 1 < command.size())
            ++i;
        program += command[i];
    }
    return std::nullopt;
}

// The program the entry file at path runs, when it names one.
std::optional<QString> EntryProgram(const QString& path)
{
    QFile entry(path);
    if (!entry.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Exec="))
            return ProgramOfCommand(StringValue(QString::fromUtf8(line.mid(5))));
    return std::nullopt;
}

// Two copies of the game sharing a home folder would otherwise take the entry
// from each other at every start: an entry for another copy still there stays.
bool BelongsToAnotherCopy(const QString& path, const QString& programPath)
{
    const std::optional<QString> program = EntryProgram(path);
    return program && *program != programPath && QFileInfo(*program).isFile();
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
    // Written beside and renamed over it, so that no reader sees half a file;
    // not synced to the disk, which costs a first start tens of milliseconds:
    // a file lost in a crash is simply written at the next start.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(content) != content.size() || !file.flush()
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
        problem.Note(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error)
        problem.Note(QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(error.message())));
    return !error;
}

// The files an installed package holds are compiled in, so that the per-user
// registration says the same; one missing from the build writes nothing.
std::optional<QByteArray> CompiledIn(const QString& resource, TProblem& problem)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        problem.Note(QStringLiteral("cannot read the compiled-in file %1").arg(resource));
        return std::nullopt;
    }
    return file.readAll();
}

bool WriteCompiledIn(const QString& resource, const QString& path, TProblem& problem)
{
    const auto content = CompiledIn(resource, problem);
    return content && WriteIfDifferent(path, *content, problem);
}

// A desktop tool, the folder it refreshes and, once found, its program file.
struct TTool {
    QString Name;
    QString Folder;
    QString Program = {};
};

// Where a tool is not installed the desktop simply finds the files later.
QList<TTool> InstalledTools(const QString& data)
{
    QList<TTool> installed;
    for (TTool tool : {TTool{QStringLiteral("update-mime-database"), data + QStringLiteral("/mime")},
                       TTool{QStringLiteral("update-desktop-database"), data + QStringLiteral("/applications")}}) {
        tool.Program = QStandardPaths::findExecutable(tool.Name);
        if (!tool.Program.isEmpty())
            installed.append(tool);
    }
    return installed;
}

// Runs whose last tool has not finished yet.
int RunsUnderway = 0;

// The tools of one Write, one after the other so that the problem reported is
// the first in order; the run deletes itself after the last.
class TToolRun : public QObject {
public:
    static void Start(QList<TTool> tools, TProblem problem, std::chrono::seconds limit)
    {
        new TToolRun(std::move(tools), std::move(problem), limit);
    }

private:
    TToolRun(QList<TTool> tools, TProblem problem, std::chrono::seconds limit)
        : QObject(QCoreApplication::instance()), FTools(std::move(tools)), FProblem(std::move(problem)),
          FLimit(limit)
    {
        ++RunsUnderway;
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, &TToolRun::Kill);
        // From the event loop: the start of the game goes on to show its window first.
        QMetaObject::invokeMethod(this, &TToolRun::StartNext, Qt::QueuedConnection);
    }

    void StartNext()
    {
        if (FTools.isEmpty()) {
            --RunsUnderway;
            FProblem.Report();
            deleteLater();
            return;
        }
        FTool = FTools.takeFirst();
        FTimedOut = false;
        FProcess = new QProcess(this);
        connect(FProcess, &QProcess::errorOccurred, this, &TToolRun::NotStarted);
        connect(FProcess, &QProcess::finished, this, &TToolRun::Finished);
        FTimer.start(FLimit);
        FProcess->start(FTool.Program, {FTool.Folder});
    }

    // A hanging tool must not keep its report, nor the next tool, waiting.
    void Kill()
    {
        FTimedOut = true;
        FProcess->kill();
    }

    void NotStarted(QProcess::ProcessError error)
    {
        if (error != QProcess::FailedToStart)
            return;
        FProblem.Note(Failed(FProcess->errorString()));
        Ended();
    }

    void Finished(int exitCode, QProcess::ExitStatus status)
    {
        if (FTimedOut)
            FProblem.Note(QStringLiteral("%1 %2 did not finish within %3 seconds")
                              .arg(FTool.Name, FTool.Folder)
                              .arg(FLimit.count()));
        else if (status != QProcess::NormalExit || exitCode != 0)
            FProblem.Note(Failed(QString::fromLocal8Bit(FProcess->readAllStandardError()).trimmed()));
        Ended();
    }

    QString Failed(const QString& detail) const
    {
        return QStringLiteral("%1 %2 failed: %3").arg(FTool.Name, FTool.Folder, detail);
    }

    // The next tool starts from the event loop, not inside a signal of the
    // process that has just ended (which may come from its own start).
    void Ended()
    {
        FTimer.stop();
        QMetaObject::invokeMethod(this, &TToolRun::StartNext, Qt::QueuedConnection);
    }

    QList<TTool> FTools;
    TProblem FProblem;
    std::chrono::seconds FLimit;
    QTimer FTimer;
    TTool FTool;
    QProcess* FProcess = nullptr;
    bool FTimedOut = false;
};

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

bool Write(const QString& programPath, std::chrono::seconds toolTimeLimit)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString icons = data + QStringLiteral("/icons/hicolor/256x256/");
    TProblem problem;
    bool changed = WriteCompiledIn(QStringLiteral(":/package/blokkari.xml"),
                                   data + QStringLiteral("/mime/packages/blokkari.xml"), problem);
    const QString entry = data + QStringLiteral("/applications/blokkari.desktop");
    if (!BelongsToAnotherCopy(entry, programPath))
        if (const auto entryTemplate = CompiledIn(QStringLiteral(":/package/blokkari.desktop.in"), problem))
            changed |= WriteIfDifferent(entry, DesktopEntry(*entryTemplate, programPath), problem);
    changed |= WriteCompiledIn(QStringLiteral(":/package/icons/hicolor/256x256/apps/blokkari.png"),
                               icons + QStringLiteral("apps/blokkari.png"), problem);
    changed |= WriteCompiledIn(QStringLiteral(":/package/icons/hicolor/256x256/mimetypes/application-blokkari.png"),
                               icons + QStringLiteral("mimetypes/application-blokkari.png"), problem);
    QList<TTool> tools = changed ? InstalledTools(data) : QList<TTool>();
    if (tools.isEmpty())
        problem.Report();
    else
        TToolRun::Start(std::move(tools), std::move(problem), toolTimeLimit);
    return changed;
}

bool ToolsRunning()
{
    return RunsUnderway > 0;
}

}
