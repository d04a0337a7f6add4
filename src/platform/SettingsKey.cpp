#include "platform/SettingsKey.h"

#include "platform/AnsiText.h"

#include <QSettings>

namespace SettingsKey {

std::string Read(const std::string& name)
{
    const QSettings key(QStringLiteral("Vantrel"), QStringLiteral("Blokkari"));
    return ToAnsi(key.value(FromAnsi(name)).toString());
}

void Write(const std::string& name, const std::string& value)
{
    QSettings key(QStringLiteral("Vantrel"), QStringLiteral("Blokkari"));
    key.setValue(FromAnsi(name), FromAnsi(value));
}

}
