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

}

std::string Read(const std::string& name)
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
    return ToAnsi(value.toString());
}

void Write(const std::string& name, const std::string& value)
{
    QSettings key(QStringLiteral("Vantrel"), QStringLiteral("Blokkari"));
    CreateKey(key);
    key.setValue(FromAnsi(name), FromAnsi(value));
    key.sync();
    if (key.status() != QSettings::NoError)
        ReportStoreProblem(key, "write");
}

}
