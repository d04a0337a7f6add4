/*
 * Turns off Qt's Wayland client buffer integration through an environment variable and drops the
 * warnings Qt gives about it, passing other messages to the handler installed before.
 */
#include "platform/RasterDrawing.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

constexpr char BufferIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

QtMessageHandler PreviousHandler = nullptr;

// With no integration chosen on purpose, Qt's notice that it loaded none is no news.
bool IsNoIntegrationNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    return type == QtWarningMsg && qstrcmp(context.category, "qt.qpa.wayland") == 0
        && (message.startsWith(QStringLiteral("Failed to load client buffer integration"))
            || message.startsWith(QStringLiteral("Available client buffer integrations")));
}

void PassOnAllButTheNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!IsNoIntegrationNotice(type, context, message) && PreviousHandler != nullptr)
        PreviousHandler(type, context, message);
}

}

void KeepToRasterDrawing()
{
    if (qEnvironmentVariableIsSet(BufferIntegration))
        return;
    // This also makes a second call return early; installing the filter twice would make it its
    // own PreviousHandler, and a message passed on would recurse without end.
    qputenv(BufferIntegration, QByteArrayLiteral("none"));
    PreviousHandler = qInstallMessageHandler(PassOnAllButTheNotice);
}
