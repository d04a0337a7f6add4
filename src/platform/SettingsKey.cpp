#include "platform/SettingsKey.h"

#include "platform/AnsiText.h"
#include "platform/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace SettingsKey {

namespace {

// One report per run is enough: every later access would fail the same way.
void ReportStoreProblem(const QSettings& key, const char* what)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    ReportError(std::string("cannot ") + what + " the settings store " + key.fileName().toStdString());
}

// Opening the key creates it, as the first start must leave the store in place.
void CreateKey(const QSettings& key)
{
    QFile store(key.fileName());
    if (store.exists())
        return;
    if (!QDir().mkpath(QFileInfo(store).absolutePath()) || !store.open(QIODevice::WriteOnly))
        ReportStoreProblem(key, "create");
}

// A missing value, or one that is not a plain string, reads as empty.
QString ReadValue(const std::string& name)
{
    QSettings key(QStringLiteral("Vantrel"), QStringLiteral("Blokkari"));
    CreateKey(key);
    const QVariant value = key.value(FromAnsi(name));
    if (!value.isValid())
        return {};
    if (value.metaType().id() != QMetaType::QString) {
        ReportError("the setting " + name + " is not a plain string; it counts as empty");
        return {};
    }
    return value.toString();
}

void WriteValue(const std::string& name, const QString& value)
{
    QSettings key(QStringLiteral("Vantrel"), QStringLiteral("Blokkari"));
    CreateKey(key);
    key.setValue(FromAnsi(name), value);
    key.sync();
    if (key.status() != QSettings::NoError)
        ReportStoreProblem(key, "write");
}

}

std::string Read(const std::string& name)
{
    return ToAnsi(ReadValue(name));
}

void Write(const std::string& name, const std::string& value)
{
    WriteValue(name, FromAnsi(value));
}

std::string ReadFileName(const std::string& name)
{
    return ToDiskName(ReadValue(name));
}

void WriteFileName(const std::string& name, const std::string& fileName)
{
    WriteValue(name, FromDiskName(fileName));
}

void WriteFileNameIfChanged(const std::string& name, const std::string& fileName)
{
    if (ReadFileName(name) != fileName)
        WriteFileName(name, fileName);
}

}
