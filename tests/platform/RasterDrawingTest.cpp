/*
 * Checks KeepToRasterDrawing both ways: with the variable unset it must set "none" and silence the
 * two notices about buffer integrations, and with a value already there it must leave the value
 * and every notice alone.
 */
#include "platform/RasterDrawing.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// Has the name of Qt's own category, so that a filter that goes by category name treats these
// warnings like the real ones.
Q_LOGGING_CATEGORY(Wayland, "qt.qpa.wayland")

constexpr char BufferIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

QStringList Shown;

void Show(QtMsgType, const QMessageLogContext&, const QString& message)
{
    Shown.append(message);
}

// Each case starts from a handler that notes what reaches standard error.
class RasterDrawingTest : public testing::Test {
protected:
    RasterDrawingTest() : FPrevious(qInstallMessageHandler(Show)) { Shown.clear(); }
    ~RasterDrawingTest() override
    {
        // Puts back the handler found at the start, whatever was installed over it meanwhile; the
        // variable goes too, so that the next case does not inherit it.
        qInstallMessageHandler(FPrevious);
        qunsetenv(BufferIntegration);
    }

    static void WarnAsQtDoes()
    {
        qCWarning(Wayland) << "Failed to load client buffer integration:" << "none";
        qCWarning(Wayland) << "Available client buffer integrations:" << QStringList{"wayland-egl"};
        qCWarning(Wayland) << "Wayland does not support QWindow::requestActivate()";
    }

private:
    QtMessageHandler FPrevious;
};

TEST_F(RasterDrawingTest, ChoosesNoClientBufferIntegrationAndShowsNoNoticeOfIt)
{
    qunsetenv(BufferIntegration);
    KeepToRasterDrawing();
    EXPECT_EQ(qgetenv(BufferIntegration), "none");
    WarnAsQtDoes();
    EXPECT_EQ(Shown, QStringList{"Wayland does not support QWindow::requestActivate()"});
}

TEST_F(RasterDrawingTest, TheUsersOwnChoiceWinsAndEveryNoticeShows)
{
    qputenv(BufferIntegration, "wayland-egl");
    KeepToRasterDrawing();
    EXPECT_EQ(qgetenv(BufferIntegration), "wayland-egl");
    WarnAsQtDoes();
    EXPECT_EQ(Shown.size(), 3);
}

}
